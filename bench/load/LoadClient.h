#pragma once
// A load of kept-alive HTTP/1.1 connections, each sending one fixed request and waiting for its reply
// before the next, over a few threads of its own: the compiled client of the server's load benchmark,
// light enough that what it measures is the server's round trip and not the client.

#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace sk::bench {

class LoadClient {
  public:
    struct Options {
        std::string host = "127.0.0.1";
        int port = 0;
        unsigned connections = 1;
        unsigned threads = 1;
        double seconds = 3.0;
        // The whole request as written on the wire, sent again for every reply.
        std::string request;
    };

    struct Result {
        unsigned connections = 0;
        // Replies completed within the measured window, over that window.
        double seconds = 0;
        uint64_t replies = 0;
        // Connections that could not be made or broke within a reply.
        uint64_t failures = 0;
        // Connections the target closed after a whole reply (made again at once).
        uint64_t reconnects = 0;
        std::map<int, uint64_t> statuses;
        // Every reply's round trip, in microseconds, sorted.
        std::vector<uint32_t> latenciesUs;

        double rate() const { return seconds > 0 ? double(replies) / seconds : 0; }
        // The q-quantile of the round trips in milliseconds; -1 without replies.
        double quantileMs(double q) const;
        // Replies other than 200 and failures.
        uint64_t errors() const;
        std::string json() const;
    };

    // A POST of `body` to `path` as a form, or a GET when `body` is empty and `method` says so.
    static std::string request(const std::string& method, const std::string& host, int port,
                               const std::string& path, const std::string& contentType,
                               const std::string& body);

    static Result run(const Options& options);
};

} // namespace sk::bench
