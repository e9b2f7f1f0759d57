#include "bench/load/LoadConnection.h"

#include <boost/asio/connect.hpp>
#include <boost/asio/write.hpp>

#include <algorithm>
#include <cstring>
#include <string_view>

namespace sk::bench {
namespace asio = boost::asio;
using tcp = asio::ip::tcp;

namespace {

bool startsWithNoCase(std::string_view text, std::string_view prefix) {
    if (text.size() < prefix.size())
        return false;
    for (std::size_t i = 0; i < prefix.size(); ++i)
        if (std::tolower(static_cast<unsigned char>(text[i])) != prefix[i])
            return false;
    return true;
}

std::string_view trimmed(std::string_view text) {
    while (!text.empty() && (text.front() == ' ' || text.front() == '\t'))
        text.remove_prefix(1);
    while (!text.empty() && (text.back() == ' ' || text.back() == '\t'))
        text.remove_suffix(1);
    return text;
}

} // namespace

LoadConnection::LoadConnection(asio::io_context& io, const tcp::endpoint& target, const std::string& request,
                               Tally& tally)
    : io_(io), target_(target), socket_(io), request_(request), tally_(tally), buffer_(16 * 1024) {}

void LoadConnection::connect(std::function<void()> connected) {
    socket_.async_connect(target_, [this, connected = std::move(connected)](boost::system::error_code error) {
        connected_ = !error;
        if (error)
            ++tally_.failures;
        else
            socket_.set_option(tcp::no_delay(true), error);
        connected();
    });
}

void LoadConnection::start(Clock::time_point end) {
    end_ = end;
    if (connected_)
        send();
}

void LoadConnection::send() {
    held_ = 0;
    replySize_ = 0;
    sent_ = Clock::now();
    asio::async_write(socket_, asio::buffer(request_), [this](boost::system::error_code error, std::size_t) {
        if (error)
            return fail();
        read();
    });
}

void LoadConnection::read() {
    if (buffer_.size() - held_ < 4096)
        buffer_.resize(buffer_.size() * 2);
    socket_.async_read_some(asio::buffer(buffer_.data() + held_, buffer_.size() - held_),
                            [this](boost::system::error_code error, std::size_t n) {
                                if (error)
                                    return fail();
                                held_ += n;
                                if (!takeReply())
                                    read();
                            });
}

bool LoadConnection::takeReply() {
    if (replySize_ == 0) {
        const std::string_view held(buffer_.data(), held_);
        const std::size_t headEnd = held.find("\r\n\r\n");
        if (headEnd == std::string_view::npos)
            return false;
        const std::string_view head = held.substr(0, headEnd + 2);
        status_ = 0;
        if (head.size() >= 12 && head.substr(0, 5) == "HTTP/")
            status_ = std::atoi(std::string(head.substr(9, 3)).c_str());
        std::size_t length = 0;
        closes_ = head.substr(0, 9) == "HTTP/1.0 ";
        for (std::size_t at = head.find("\r\n") + 2; at < head.size();) {
            const std::size_t lineEnd = head.find("\r\n", at);
            const std::string_view line = head.substr(at, lineEnd - at);
            at = lineEnd + 2;
            const std::size_t colon = line.find(':');
            if (colon == std::string_view::npos)
                continue;
            const std::string_view value = trimmed(line.substr(colon + 1));
            if (startsWithNoCase(line, "content-length:"))
                length = std::strtoull(std::string(value).c_str(), nullptr, 10);
            else if (startsWithNoCase(line, "connection:"))
                closes_ = startsWithNoCase(value, "close");
        }
        replySize_ = headEnd + 4 + length;
        if (buffer_.size() < replySize_ + 4096)
            buffer_.resize(replySize_ + 4096);
    }
    if (held_ < replySize_)
        return false;

    const Clock::time_point now = Clock::now();
    if (now <= end_) {
        ++tally_.replies;
        ++tally_.statuses[status_ >= 0 && status_ < int(tally_.statuses.size()) ? status_ : 0];
        const auto us = std::chrono::duration_cast<std::chrono::microseconds>(now - sent_).count();
        tally_.latenciesUs.push_back(uint32_t(std::min<int64_t>(us, UINT32_MAX)));
    }
    if (closes_) {
        ++tally_.reconnects;
        reconnect();
    } else if (now < end_) {
        send();
    } else {
        boost::system::error_code ignored;
        socket_.close(ignored);
    }
    return true;
}

void LoadConnection::reconnect() {
    boost::system::error_code ignored;
    socket_.close(ignored);
    if (Clock::now() >= end_)
        return;
    connect([this] {
        if (connected_ && Clock::now() < end_)
            send();
    });
}

void LoadConnection::fail() {
    // The target cut the connection within a reply (or before one): counted, then made again.
    if (Clock::now() < end_)
        ++tally_.failures;
    reconnect();
}

} // namespace sk::bench
