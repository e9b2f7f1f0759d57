/*
 * Turns buffered bytes into requests and replies into bytes, keeping no state of its own: the
 * parser, arena, buffer and output string belong to the caller. For each request the caller runs
 * reset, then feed as often as bytes arrive, then request once feed reports success, or refusal
 * when it reports an error other than need_more. serialize then builds the whole answer as one
 * string.
 */
#include "server/HttpWire.h"

#include <boost/beast/http/error.hpp>
#include <boost/beast/http/status.hpp>

namespace sk::server {
namespace http = boost::beast::http;

namespace {

int hexDigit(char c) {
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

// "%2e" to "."; a "%" not followed by two hex digits stays as sent.
std::string percentDecoded(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        // Both digits must lie inside the text: "%2" at the end is copied as it is. Decoding runs
        // once, so "%252e" gives "%2e", not ".".
        if (text[i] == '%' && i + 2 < text.size() && hexDigit(text[i + 1]) >= 0 &&
            hexDigit(text[i + 2]) >= 0) {
            out += char(hexDigit(text[i + 1]) * 16 + hexDigit(text[i + 2]));
            i += 2;
        } else {
            out += text[i];
        }
    }
    return out;
}

} // namespace

void HttpWire::reset(std::optional<Parser>& parser, std::pmr::monotonic_buffer_resource& arena,
                     const HttpLimits& limits) {
    // The old parser's fields live in the arena, so it must be destroyed before the arena takes
    // its memory back.
    parser.reset();
    arena.release();
    // The first tuple is for the body (no arguments), the second hands the fields their arena
    // allocator.
    parser.emplace(std::piecewise_construct, std::make_tuple(),
                   std::make_tuple(std::pmr::polymorphic_allocator<char>(&arena)));
    parser->header_limit(static_cast<std::uint32_t>(limits.maxHeaderBytes));
    parser->body_limit(limits.maxBodyBytes);
}

boost::beast::error_code HttpWire::feed(Parser& parser, boost::beast::flat_buffer& buffer) {
    boost::beast::error_code error;
    // One put may stop after the header with body bytes still in the buffer, so it loops until the
    // request is whole or the bytes run out.
    while (!parser.is_done()) {
        if (buffer.size() == 0)
            return http::error::need_more;
        const std::size_t used = parser.put(buffer.data(), error);
        // Consumed before the error is looked at; the unused bytes of an incomplete header stay
        // for the next call.
        buffer.consume(used);
        if (error)
            return error;
        if (used == 0)
            return http::error::need_more;
    }
    return {};
}

bool HttpWire::wantsContinue(const Parser& parser) {
    // Once the request is whole there is no body left to ask for.
    if (!parser.is_header_done() || parser.is_done())
        return false;
    const auto expect = parser.get()[http::field::expect];
    return boost::beast::iequals(expect, "100-continue");
}

HttpRequest HttpWire::request(Parser& parser) {
    auto& message = parser.get();
    HttpRequest request;
    request.method = std::string(message.method_string());
    const std::string_view target(message.target().data(), message.target().size());
    const std::size_t question = target.find('?');
    // Split before decoding, so an encoded "%3F" stays in the path: "/a%3Fb?x=%20" gives path
    // "/a?b" and query "x=%20", which is left encoded.
    request.path = percentDecoded(target.substr(0, question));
    if (question != std::string_view::npos)
        request.query = std::string(target.substr(question + 1));
    request.headers.reserve(8);
    for (const auto& field : message)
        request.headers.emplace_back(std::string(field.name_string()), std::string(field.value()));
    // Moves the body out of the parser, so call this once per request.
    request.body = std::move(message.body());
    return request;
}

HttpReply HttpWire::refusal(const boost::beast::error_code& error) {
    if (error == http::error::body_limit)
        return HttpReply::text(413, "too large");
    if (error == http::error::header_limit)
        return HttpReply::text(431, "headers too large");
    return HttpReply::text(400, "bad request");
}

std::string HttpWire::serialize(const HttpReply& reply, bool head, bool keepAlive) {
    std::string out;
    serialize(out, reply, head, keepAlive);
    return out;
}

void HttpWire::serialize(std::string& out, const HttpReply& reply, bool head, bool keepAlive) {
    const bool bodiless = reply.status == 304 || reply.status == 204 || reply.status < 200;
    out.clear();
    // 256 is a guess for the status line and headers; longer ones just make the string grow.
    out.reserve(256 + (head || bodiless ? 0 : reply.body.size()));
    out += "HTTP/1.1 ";
    out += std::to_string(reply.status);
    out += ' ';
    const auto reason = http::obsolete_reason(http::int_to_status(unsigned(reply.status)));
    out.append(reason.data(), reason.size());
    out += "\r\n";
    for (const auto& [name, value] : reply.headers) {
        out += name;
        out += ": ";
        out += value;
        out += "\r\n";
    }
    // A HEAD reply still states the length of the body it leaves out.
    if (!bodiless) {
        out += "Content-Length: ";
        out += std::to_string(reply.body.size());
        out += "\r\n";
    }
    out += keepAlive ? "Connection: keep-alive\r\n\r\n" : "Connection: close\r\n\r\n";
    if (!head && !bodiless)
        out += reply.body;
}

} // namespace sk::server
