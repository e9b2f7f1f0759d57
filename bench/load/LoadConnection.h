#pragma once
// One kept-alive connection of the load client: writes its request, reads the whole reply (status line,
// headers, a Content-Length body), notes the round trip, and sends again until the window ends. Made
// again when the target closes it after a reply.

#include <boost/asio/io_context.hpp>
#include <boost/asio/ip/tcp.hpp>

#include <array>
#include <chrono>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace sk::bench {

class LoadConnection {
  public:
    using Clock = std::chrono::steady_clock;

    struct Tally {
        uint64_t replies = 0;
        uint64_t failures = 0;
        uint64_t reconnects = 0;
        std::array<uint64_t, 600> statuses{};
        std::vector<uint32_t> latenciesUs;
    };

    LoadConnection(boost::asio::io_context& io, const boost::asio::ip::tcp::endpoint& target,
                   const std::string& request, Tally& tally);

    // Connects; `connected` follows either way (a connection that failed stays idle).
    void connect(std::function<void()> connected);
    // Sends until `end`; replies completed after it are not counted.
    void start(Clock::time_point end);

  private:
    void send();
    void read();
    // Takes what the buffer holds: true when a whole reply was read (and handled).
    bool takeReply();
    void reconnect();
    void fail();

    boost::asio::io_context& io_;
    boost::asio::ip::tcp::endpoint target_;
    boost::asio::ip::tcp::socket socket_;
    const std::string& request_;
    Tally& tally_;
    bool connected_ = false;
    Clock::time_point end_;
    Clock::time_point sent_;
    std::vector<char> buffer_;
    std::size_t held_ = 0;
    // Of the reply being read: its whole size once its head is in, else 0.
    std::size_t replySize_ = 0;
    int status_ = 0;
    bool closes_ = false;
};

} // namespace sk::bench
