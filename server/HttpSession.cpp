#include "server/HttpSession.h"

#include <boost/asio/dispatch.hpp>
#include <boost/asio/post.hpp>
#include <boost/asio/write.hpp>
#include <boost/beast/http/error.hpp>

namespace sk::server {
namespace asio = boost::asio;
namespace beast = boost::beast;
namespace http = beast::http;

namespace {

// After a refusal, what the client still sends is read and dropped up to these bounds.
constexpr std::size_t drainBytes = 1024 * 1024;
constexpr std::chrono::milliseconds drainTime{1000};
// A reply buffer up to this size is kept for the connection's next reply; a larger one (a file) is
// given back at once, so idle connections stay small.
constexpr std::size_t keptReplyBytes = 2 * 1024;

} // namespace

HttpSession::HttpSession(asio::ip::tcp::socket socket, ReplyInbox& inbox, const HttpServer::Handler& handler,
                         const HttpLimits& limits)
    : socket_(std::move(socket)), timer_(socket_.get_executor()), inbox_(inbox), handler_(handler),
      limits_(limits) {}

void HttpSession::start() {
    asio::dispatch(socket_.get_executor(), [self = shared_from_this()] { self->nextRequest(); });
}

void HttpSession::setDeadline(Clock::time_point deadline) {
    deadline_ = deadline;
    if (deadline < armed_)
        arm(deadline);
}

void HttpSession::arm(Clock::time_point at) {
    armed_ = at;
    // Setting the expiry ends the wait before (its handler sees operation_aborted).
    timer_.expires_at(at);
    timer_.async_wait([self = shared_from_this()](beast::error_code ec) {
        if (ec != asio::error::operation_aborted)
            self->onTimer();
    });
}

void HttpSession::onTimer() {
    armed_ = Clock::time_point::max();
    if (closed_)
        return;
    if (Clock::now() >= deadline_) {
        // A deadline passed: nothing is answered. The pending read or write ends with an error.
        return close();
    }
    if (deadline_ != Clock::time_point::max())
        arm(deadline_);
}

void HttpSession::nextRequest() {
    HttpWire::reset(parser_, arena_, limits_);
    setDeadline(Clock::now() + limits_.headerDeadline);
    bodyStarted_ = false;
    continueSent_ = false;
    parse();
}

void HttpSession::parse() {
    const beast::error_code error = HttpWire::feed(*parser_, buffer_);
    if (error == http::error::need_more) {
        if (parser_->is_header_done() && !bodyStarted_) {
            bodyStarted_ = true;
            setDeadline(Clock::now() + limits_.bodyDeadline);
        }
        if (HttpWire::wantsContinue(*parser_) && !continueSent_) {
            continueSent_ = true;
            out_ = HttpWire::continueLine;
            // The body deadline covers the go-ahead's write too.
            asio::async_write(socket_, asio::buffer(out_),
                              [self = shared_from_this()](beast::error_code ec, std::size_t) {
                                  if (ec)
                                      return self->close();
                                  self->read();
                              });
            return;
        }
        return read();
    }
    if (error) {
        keepAlive_ = false;
        HttpWire::serialize(out_, HttpWire::refusal(error), false, false);
        return write(false);
    }
    HttpRequest request = HttpWire::request(*parser_);
    head_ = request.method == "HEAD";
    keepAlive_ = parser_->get().keep_alive() && served_ + 1 < limits_.maxRequestsPerConnection;
    // The client has said all it will; what follows is the server's own time (a post waits for its
    // batch), which no client deadline counts.
    deadline_ = Clock::time_point::max();
    // The reply may come from another thread (a store's writer); it goes through the loop's inbox,
    // which takes a batch's replies to this loop in one go, or is written at once when given here.
    handler_(std::move(request), [self = shared_from_this()](HttpReply reply) {
        if (self->inbox_.loop().get_executor().running_in_this_thread())
            return self->answer(std::move(reply));
        self->inbox_.put(self, std::move(reply));
    });
}

void HttpSession::read() {
    socket_.async_read_some(buffer_.prepare(4096),
                            [self = shared_from_this()](beast::error_code ec, std::size_t n) {
                                // A deadline passed or the client left: nothing is answered.
                                if (ec)
                                    return self->close();
                                self->buffer_.commit(n);
                                self->parse();
                            });
}

void HttpSession::answer(HttpReply reply) {
    if (closed_)
        return;
    HttpWire::serialize(out_, reply, head_, keepAlive_);
    write(keepAlive_);
}

void HttpSession::write(bool keepAlive) {
    setDeadline(Clock::now() + limits_.writeDeadline);
    asio::async_write(socket_, asio::buffer(out_),
                      [self = shared_from_this(), keepAlive](beast::error_code ec, std::size_t) {
                          if (ec)
                              return self->close();
                          if (self->out_.capacity() > keptReplyBytes)
                              std::string().swap(self->out_);
                          else
                              self->out_.clear();
                          if (!keepAlive)
                              return self->closeAfterReply();
                          ++self->served_;
                          self->nextRequest();
                      });
}

void HttpSession::closeAfterReply() {
    beast::error_code ignored;
    socket_.shutdown(asio::ip::tcp::socket::shutdown_send, ignored);
    buffer_.clear();
    buffer_.shrink_to_fit();
    setDeadline(Clock::now() + drainTime);
    drain(drainBytes);
}

void HttpSession::drain(std::size_t left) {
    socket_.async_read_some(asio::buffer(drop_),
                            [self = shared_from_this(), left](beast::error_code ec, std::size_t n) {
                                if (ec || n >= left)
                                    return self->close();
                                self->drain(left - n);
                            });
}

void HttpSession::close() {
    if (closed_)
        return;
    closed_ = true;
    beast::error_code ignored;
    socket_.shutdown(asio::ip::tcp::socket::shutdown_both, ignored);
    socket_.close(ignored);
    timer_.cancel();
}

} // namespace sk::server
