#include "bench/load/LoadClient.h"

#include "bench/load/LoadConnection.h"

#include <boost/asio/io_context.hpp>

#include <algorithm>
#include <barrier>
#include <cstdio>
#include <memory>
#include <thread>

namespace sk::bench {
namespace asio = boost::asio;
using tcp = asio::ip::tcp;
using Clock = LoadConnection::Clock;

double LoadClient::Result::quantileMs(double q) const {
    if (latenciesUs.empty())
        return -1;
    const std::size_t at = std::min(latenciesUs.size() - 1, std::size_t(double(latenciesUs.size()) * q));
    return latenciesUs[at] / 1000.0;
}

uint64_t LoadClient::Result::errors() const {
    uint64_t errors = failures;
    for (const auto& [status, count] : statuses)
        if (status != 200)
            errors += count;
    return errors;
}

std::string LoadClient::Result::json() const {
    char line[512];
    std::string out;
    std::snprintf(line, sizeof line,
                  "{\"connections\": %u, \"seconds\": %.3f, \"replies\": %llu, \"rate\": %.0f, "
                  "\"p50_ms\": %.3f, \"p99_ms\": %.3f, \"errors\": %llu, \"failures\": %llu, "
                  "\"reconnects\": %llu, \"statuses\": {",
                  connections, seconds, static_cast<unsigned long long>(replies), rate(), quantileMs(0.5),
                  quantileMs(0.99), static_cast<unsigned long long>(errors()),
                  static_cast<unsigned long long>(failures), static_cast<unsigned long long>(reconnects));
    out += line;
    bool first = true;
    for (const auto& [status, count] : statuses) {
        std::snprintf(line, sizeof line, "%s\"%d\": %llu", first ? "" : ", ", status,
                      static_cast<unsigned long long>(count));
        out += line;
        first = false;
    }
    out += "}}";
    return out;
}

std::string LoadClient::request(const std::string& method, const std::string& host, int port,
                                const std::string& path, const std::string& contentType,
                                const std::string& body) {
    std::string out =
        method + " " + path + " HTTP/1.1\r\nHost: " + host + ":" + std::to_string(port) + "\r\n";
    if (!body.empty() || method == "POST") {
        out += "Content-Type: " + contentType + "\r\n";
        out += "Content-Length: " + std::to_string(body.size()) + "\r\n";
    }
    out += "\r\n";
    out += body;
    return out;
}

LoadClient::Result LoadClient::run(const Options& options) {
    const unsigned threads = std::max(1u, std::min(options.threads, options.connections));
    boost::system::error_code error;
    const tcp::endpoint target(asio::ip::make_address(options.host, error),
                               static_cast<unsigned short>(options.port));
    Result result;
    result.connections = options.connections;
    if (error) {
        result.failures = options.connections;
        return result;
    }

    // Every thread connects all of its connections first; the window opens once all have.
    Clock::time_point begin;
    Clock::time_point end;
    std::barrier connected(threads, [&]() noexcept {
        begin = Clock::now();
        end = begin + std::chrono::microseconds(int64_t(options.seconds * 1e6));
    });
    std::vector<LoadConnection::Tally> tallies(threads);
    std::vector<std::thread> pool;
    for (unsigned t = 0; t < threads; ++t) {
        pool.emplace_back([&, t] {
            asio::io_context io(1);
            LoadConnection::Tally& tally = tallies[t];
            std::vector<std::unique_ptr<LoadConnection>> connections;
            for (unsigned c = t; c < options.connections; c += threads)
                connections.push_back(std::make_unique<LoadConnection>(io, target, options.request, tally));
            tally.latenciesUs.reserve(1 << 20);
            for (auto& connection : connections)
                connection->connect([] {});
            io.run();
            connected.arrive_and_wait();
            for (auto& connection : connections)
                connection->start(end);
            io.restart();
            io.run();
        });
    }
    for (std::thread& thread : pool)
        thread.join();

    result.seconds = std::chrono::duration<double>(end - begin).count();
    for (LoadConnection::Tally& tally : tallies) {
        result.replies += tally.replies;
        result.failures += tally.failures;
        result.reconnects += tally.reconnects;
        for (std::size_t status = 0; status < tally.statuses.size(); ++status)
            if (tally.statuses[status])
                result.statuses[int(status)] += tally.statuses[status];
        result.latenciesUs.insert(result.latenciesUs.end(), tally.latenciesUs.begin(),
                                  tally.latenciesUs.end());
    }
    std::sort(result.latenciesUs.begin(), result.latenciesUs.end());
    return result;
}

} // namespace sk::bench
