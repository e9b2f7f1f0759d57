#pragma once
// One client connection on its own strand: reads requests under their header and body deadlines,
// hands each to the server's handler, writes each reply in one go, and closes on a refusal, a
// deadline or the client's leaving.

#include "server/HttpLimits.h"
#include "server/HttpServer.h"
#include "server/HttpWire.h"

#include <boost/asio/ip/tcp.hpp>
#include <boost/beast/core/flat_buffer.hpp>
#include <boost/beast/core/tcp_stream.hpp>

#include <chrono>
#include <memory>
#include <optional>
#include <string>

namespace sk::server {

class HttpSession : public std::enable_shared_from_this<HttpSession> {
  public:
    HttpSession(boost::asio::ip::tcp::socket socket, const HttpServer::Handler& handler,
                const HttpLimits& limits);
    void start();

  private:
    void nextRequest();
    void parse();
    void read();
    void answer(HttpReply reply);
    void write(std::string bytes, bool keepAlive);
    // Tells the client nothing more comes, takes (and drops) what it still sends for a moment so the
    // last reply is not lost to a reset, then closes.
    void closeAfterReply();
    void drain(std::chrono::steady_clock::time_point until, std::size_t left);
    void close();

    boost::beast::tcp_stream stream_;
    boost::beast::flat_buffer buffer_;
    std::optional<HttpWire::Parser> parser_;
    const HttpServer::Handler& handler_;
    const HttpLimits& limits_;
    std::chrono::steady_clock::time_point deadline_;
    bool bodyStarted_ = false;
    bool continueSent_ = false;
    bool head_ = false;
    bool keepAlive_ = false;
    unsigned served_ = 0;
    std::string out_;
    char drop_[4096];
};

} // namespace sk::server
