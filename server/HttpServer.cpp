/*
 * Accepts TCP connections and deals them out over event loops, one thread to a loop, the thread
 * that calls serve() running the acceptor's. bind() must succeed before serve(), which then blocks
 * until the loops end, normally through stop(). Each accepted socket goes to an HttpSession with
 * its loop's inbox and the shared handler. answerConnection() needs none of this: it parses,
 * handles and serializes requests from bytes in memory.
 */
#include "server/HttpServer.h"

#include "server/HttpSession.h"
#include "server/HttpWire.h"
#include "server/ServerLog.h"

#include <boost/asio/executor_work_guard.hpp>
#include <boost/asio/steady_timer.hpp>
#include <boost/beast/http/error.hpp>

#include <cstring>
#include <exception>
#include <future>
#include <thread>
#include <vector>

namespace sk::server {
namespace asio = boost::asio;
namespace beast = boost::beast;
using tcp = asio::ip::tcp;

namespace {

// Above any system's maximum: the kernel lowers it to its own (net.core.somaxconn).
constexpr int listenBacklog = 65535;

} // namespace

HttpServer::HttpServer(Handler handler, HttpLimits limits)
    : handler_(std::move(handler)), limits_(limits), io_(1), acceptor_(io_) {
    // Inbox 0 belongs to io_; serve() adds one for each further loop, in the same order as more_.
    inboxes_.push_back(std::make_unique<ReplyInbox>(io_));
}

HttpServer::~HttpServer() {
    // stop() does not wait, so a serve() on another thread must have returned before the server is
    // destroyed.
    stop();
}

int HttpServer::bind(const std::string& host, int port) {
    beast::error_code error;
    // Takes a numeric address only; a host name ends in -1.
    const auto address = asio::ip::make_address(host, error);
    if (error)
        return -1;
    const tcp::endpoint endpoint(address, static_cast<unsigned short>(port));
    acceptor_.open(endpoint.protocol(), error);
    if (!error)
        acceptor_.set_option(asio::socket_base::reuse_address(true), error);
    if (!error)
        acceptor_.bind(endpoint, error);
    if (!error)
        acceptor_.listen(listenBacklog, error);
    if (error) {
        acceptor_.close(error);
        return -1;
    }
    // With port 0 the system picks a free one, and this is how the caller learns it.
    return acceptor_.local_endpoint(error).port();
}

void HttpServer::accept() {
    // Only the acceptor's loop touches next_ and more_ once serving has begun.
    const std::size_t turn = next_++ % (more_.size() + 1);
    // Round robin: with three threads more_ holds two loops, so the turn cycles through 0, 1 and
    // 2.
    ReplyInbox& inbox = *inboxes_[turn];
    acceptor_.async_accept(inbox.loop(), [this, &inbox](beast::error_code error, tcp::socket socket) {
        if (error == asio::error::operation_aborted || !acceptor_.is_open())
            return;
        if (error) {
            // Out of descriptors, most likely: try again shortly rather than spin.
            auto timer = std::make_shared<asio::steady_timer>(io_, std::chrono::milliseconds(50));
            // The handler holds the timer's shared_ptr, since destroying the timer would cancel
            // the wait.
            timer->async_wait([this, timer](beast::error_code) { accept(); });
            return;
        }
        beast::error_code ignored;
        socket.set_option(tcp::no_delay(true), ignored);
        // Runs on the acceptor's loop, even when the socket belongs to another one.
        std::make_shared<HttpSession>(std::move(socket), inbox, handler_, limits_)->start();
        accept();
    });
}

bool HttpServer::serve(unsigned threads) {
    if (!acceptor_.is_open() || stopped_)
        return false;
    // A handler that throws (out of memory, most likely) costs its connection, never the server.
    const auto run = [](asio::io_context& loop) {
        // After an exception run() may be called again without a restart, so the loop picks up its
        // remaining work; a normal return ends the thread's job.
        for (;;) {
            try {
                loop.run();
                return;
            } catch (const std::exception& error) {
                ServerLog::line(std::string("request failed: ") + error.what());
            }
        }
    };
    using Guard = asio::executor_work_guard<asio::io_context::executor_type>;
    std::vector<Guard> idle;
    {
        std::lock_guard lock(loopsMutex_);
        // Asked again under the lock stop() takes: either the stop is seen here, or stop() finds
        // all the loops in more_.
        if (stopped_)
            return false;
        // Starts at 1 because io_ is the first loop; 0 threads counts as 1.
        for (unsigned i = 1; i < std::max(1u, threads); ++i) {
            more_.push_back(std::make_unique<asio::io_context>(1));
            inboxes_.push_back(std::make_unique<ReplyInbox>(*more_.back()));
        }
        // A loop with no connection yet waits for one instead of ending.
        for (auto& loop : more_)
            idle.push_back(asio::make_work_guard(*loop));
    }
    accept();
    std::vector<std::thread> pool;
    for (auto& loop : more_)
        pool.emplace_back([&run, &loop] { run(*loop); });
    running_ = true;
    run(io_);
    for (std::thread& thread : pool)
        thread.join();
    running_ = false;
    return true;
}

void HttpServer::stop() {
    std::lock_guard lock(loopsMutex_);
    stopped_ = true;
    // A loop stopped before its run() begins returns from it at once, so a stop() during start-up
    // still holds.
    io_.stop();
    for (auto& loop : more_)
        loop->stop();
}

std::string HttpServer::answerConnection(std::string_view request) {
    beast::flat_buffer buffer;
    if (!request.empty()) {
        const auto space = buffer.prepare(request.size());
        std::memcpy(space.data(), request.data(), request.size());
        buffer.commit(request.size());
    }

    std::string out;
    std::pmr::monotonic_buffer_resource arena;
    std::optional<HttpWire::Parser> parser;
    // The buffer outlives each round, so bytes after one request begin the next.
    for (unsigned served = 0; served < limits_.maxRequestsPerConnection; ++served) {
        HttpWire::reset(parser, arena, limits_);
        const beast::error_code error = HttpWire::feed(*parser, buffer);
        if (error == beast::http::error::need_more) {
            // The client closed within a request: as on a socket, that one gets no answer.
            if (HttpWire::wantsContinue(*parser))
                out += HttpWire::continueLine;
            break;
        }
        if (error) {
            out += HttpWire::serialize(HttpWire::refusal(error), false, false);
            break;
        }
        HttpRequest parsed = HttpWire::request(*parser);
        const bool head = parsed.method == "HEAD";
        // The last request allowed is answered with keep-alive off: with a limit of 2, served is 1
        // and 1 + 1 < 2 fails.
        const bool keepAlive = parser->get().keep_alive() && served + 1 < limits_.maxRequestsPerConnection;
        // The handler may reply later or from another thread; get() waits for it, so the callback
        // must be called, and once only.
        std::promise<HttpReply> replied;
        auto reply = replied.get_future();
        handler_(std::move(parsed), [&replied](HttpReply r) { replied.set_value(std::move(r)); });
        out += HttpWire::serialize(reply.get(), head, keepAlive);
        if (!keepAlive)
            break;
    }
    return out;
}

} // namespace sk::server
