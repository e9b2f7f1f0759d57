#pragma once
// The server's HTTP/1.1 over Beast and Asio: an acceptor and a few I/O threads, each thread running its
// own event loop and each connection a session that stays on one of them (so a connection's steps need
// no lock), and idle and slow clients cost memory, not threads. It can also take one connection's
// bytes from memory through the same parser and answers, for the fuzz target and tests.

#include "server/HttpLimits.h"
#include "server/HttpReply.h"
#include "server/HttpRequest.h"
#include "server/ReplyInbox.h"

#include <boost/asio/io_context.hpp>
#include <boost/asio/ip/tcp.hpp>

#include <atomic>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

namespace sk::server {

class HttpServer {
  public:
    // Takes each request's reply; may be called later and from any thread.
    using Respond = std::function<void(HttpReply)>;
    using Handler = std::function<void(HttpRequest, Respond)>;

    HttpServer(Handler handler, HttpLimits limits);
    ~HttpServer();
    HttpServer(const HttpServer&) = delete;
    HttpServer& operator=(const HttpServer&) = delete;

    // Binds and listens (backlog at the system's maximum); port 0 takes a free one. The bound port, or
    // -1 when binding failed.
    int bind(const std::string& host, int port);
    // Serves on `threads` I/O threads until stop() (from another thread). False when nothing is bound.
    bool serve(unsigned threads);
    void stop();
    bool isRunning() const { return running_; }

    // What the server writes back to a client that sent `request` and then closed its side: each
    // request of the connection answered in turn, as many as a kept-alive socket would take.
    std::string answerConnection(std::string_view request);

    const HttpLimits& limits() const { return limits_; }

  private:
    void accept();

    Handler handler_;
    HttpLimits limits_;
    // One loop per further I/O thread, then the acceptor's loop, which also serves connections; the
    // connections are dealt out to the loops in turn. In this order so the acceptor's loop goes first:
    // its waiting accept holds a socket of one of the others.
    std::vector<std::unique_ptr<boost::asio::io_context>> more_;
    boost::asio::io_context io_;
    std::size_t next_ = 0;
    std::mutex loopsMutex_;
    boost::asio::ip::tcp::acceptor acceptor_;
    std::atomic<bool> running_{false};
    std::atomic<bool> stopped_{false};
    // Each loop's inbox, in the order of the loops above (io_'s first). Last, so the sessions they may
    // still hold go before their loops do.
    std::vector<std::unique_ptr<ReplyInbox>> inboxes_;
};

} // namespace sk::server
