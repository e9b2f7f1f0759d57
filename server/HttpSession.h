#pragma once
// One client connection on one I/O thread's loop: reads requests under their header and body
// deadlines, hands each to the server's handler, writes each reply in one go, and closes on a refusal,
// a deadline or the client's leaving.

#include "server/HttpLimits.h"
#include "server/HttpServer.h"
#include "server/HttpWire.h"
#include "server/ReplyInbox.h"

#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/steady_timer.hpp>
#include <boost/beast/core/flat_buffer.hpp>

#include <chrono>
#include <memory>
#include <memory_resource>
#include <optional>
#include <string>

namespace sk::server {

class HttpSession : public std::enable_shared_from_this<HttpSession> {
  public:
    // `inbox` is that of the loop the socket is on.
    HttpSession(boost::asio::ip::tcp::socket socket, ReplyInbox& inbox, const HttpServer::Handler& handler,
                const HttpLimits& limits);
    void start();
    // The reply to the request read last; on the connection's loop only.
    void answer(HttpReply reply);

  private:
    using Clock = std::chrono::steady_clock;

    void nextRequest();
    void parse();
    void read();
    void write(bool keepAlive);
    // Tells the client nothing more comes, takes (and drops) what it still sends for a moment so the
    // last reply is not lost to a reset, then closes.
    void closeAfterReply();
    void drain(std::size_t left);
    void close();
    // The connection is closed once `deadline` passes. The timer is set again only when the deadline
    // comes earlier than the one it waits for; a later one is taken when it fires, so a kept-alive
    // connection's requests cost no timer work each.
    void setDeadline(Clock::time_point deadline);
    void arm(Clock::time_point at);
    void onTimer();

    boost::asio::ip::tcp::socket socket_;
    boost::asio::steady_timer timer_;
    boost::beast::flat_buffer buffer_;
    // The request's header fields; before the parser, which gives its room back into it.
    char arenaRoom_[1024];
    std::pmr::monotonic_buffer_resource arena_{arenaRoom_, sizeof arenaRoom_};
    std::optional<HttpWire::Parser> parser_;
    ReplyInbox& inbox_;
    const HttpServer::Handler& handler_;
    const HttpLimits& limits_;
    Clock::time_point deadline_ = Clock::time_point::max();
    // What the timer waits for; max when it waits for nothing.
    Clock::time_point armed_ = Clock::time_point::max();
    bool closed_ = false;
    bool bodyStarted_ = false;
    bool continueSent_ = false;
    bool head_ = false;
    bool keepAlive_ = false;
    unsigned served_ = 0;
    std::string out_;
    char drop_[4096];
};

} // namespace sk::server
