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

} // namespace

HttpSession::HttpSession(asio::ip::tcp::socket socket, const HttpServer::Handler& handler,
                         const HttpLimits& limits)
    : stream_(std::move(socket)), handler_(handler), limits_(limits) {}

void HttpSession::start() {
    asio::dispatch(stream_.get_executor(), [self = shared_from_this()] { self->nextRequest(); });
}

void HttpSession::nextRequest() {
    HttpWire::reset(parser_, limits_);
    deadline_ = std::chrono::steady_clock::now() + limits_.headerDeadline;
    bodyStarted_ = false;
    continueSent_ = false;
    parse();
}

void HttpSession::parse() {
    const beast::error_code error = HttpWire::feed(*parser_, buffer_);
    if (error == http::error::need_more) {
        if (parser_->is_header_done() && !bodyStarted_) {
            bodyStarted_ = true;
            deadline_ = std::chrono::steady_clock::now() + limits_.bodyDeadline;
        }
        if (HttpWire::wantsContinue(*parser_) && !continueSent_) {
            continueSent_ = true;
            out_ = HttpWire::continueLine;
            stream_.expires_after(limits_.writeDeadline);
            asio::async_write(stream_, asio::buffer(out_),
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
        return write(HttpWire::serialize(HttpWire::refusal(error), false, false), false);
    }
    HttpRequest request = HttpWire::request(*parser_);
    head_ = request.method == "HEAD";
    keepAlive_ = parser_->get().keep_alive() && served_ + 1 < limits_.maxRequestsPerConnection;
    // The reply may come from another thread (a store's writer); it is taken back onto this strand, or
    // written at once when it is given here.
    handler_(std::move(request), [self = shared_from_this()](HttpReply reply) {
        asio::dispatch(self->stream_.get_executor(),
                       [self, reply = std::move(reply)]() mutable { self->answer(std::move(reply)); });
    });
}

void HttpSession::read() {
    stream_.expires_at(deadline_);
    stream_.async_read_some(buffer_.prepare(4096),
                            [self = shared_from_this()](beast::error_code ec, std::size_t n) {
                                // A deadline passed or the client left: nothing is answered.
                                if (ec)
                                    return self->close();
                                self->buffer_.commit(n);
                                self->parse();
                            });
}

void HttpSession::answer(HttpReply reply) {
    write(HttpWire::serialize(reply, head_, keepAlive_), keepAlive_);
}

void HttpSession::write(std::string bytes, bool keepAlive) {
    out_ = std::move(bytes);
    stream_.expires_after(limits_.writeDeadline);
    asio::async_write(stream_, asio::buffer(out_),
                      [self = shared_from_this(), keepAlive](beast::error_code ec, std::size_t) {
                          if (ec)
                              return self->close();
                          self->out_.clear();
                          self->out_.shrink_to_fit();
                          if (!keepAlive)
                              return self->closeAfterReply();
                          ++self->served_;
                          self->nextRequest();
                      });
}

void HttpSession::closeAfterReply() {
    beast::error_code ignored;
    stream_.socket().shutdown(asio::ip::tcp::socket::shutdown_send, ignored);
    buffer_.clear();
    buffer_.shrink_to_fit();
    drain(std::chrono::steady_clock::now() + drainTime, drainBytes);
}

void HttpSession::drain(std::chrono::steady_clock::time_point until, std::size_t left) {
    stream_.expires_at(until);
    stream_.async_read_some(asio::buffer(drop_),
                            [self = shared_from_this(), until, left](beast::error_code ec, std::size_t n) {
                                if (ec || n >= left)
                                    return self->close();
                                self->drain(until, left - n);
                            });
}

void HttpSession::close() {
    beast::error_code ignored;
    stream_.socket().shutdown(asio::ip::tcp::socket::shutdown_both, ignored);
    stream_.close();
}

} // namespace sk::server
