#pragma once
// The bytes of HTTP/1.1 without a socket: feeding a connection's bytes to a request parser, turning a
// parsed request into the routes' form, and one reply into the bytes written at once. The socket's
// sessions and the in-memory connection share it, so both answer alike.

#include "server/HttpLimits.h"
#include "server/HttpReply.h"
#include "server/HttpRequest.h"

#include <boost/beast/core/error.hpp>
#include <boost/beast/core/flat_buffer.hpp>
#include <boost/beast/http/parser.hpp>
#include <boost/beast/http/string_body.hpp>

#include <memory_resource>
#include <optional>
#include <string>

namespace sk::server {

class HttpWire {
  public:
    // Header fields live in an arena of the connection's, emptied for each request: a request's
    // fields cost no allocation each.
    using Parser = boost::beast::http::request_parser<boost::beast::http::string_body,
                                                      std::pmr::polymorphic_allocator<char>>;

    // A parser for one request, bounded by `limits`, its fields in `arena` (emptied first, once the
    // parser before is gone).
    static void reset(std::optional<Parser>& parser, std::pmr::monotonic_buffer_resource& arena,
                      const HttpLimits& limits);
    // Parses what `buffer` holds and consumes it. need_more while the request is incomplete, success
    // once it is whole (bytes after it stay in the buffer), any other code when it is refused.
    static boost::beast::error_code feed(Parser& parser, boost::beast::flat_buffer& buffer);
    // Whether the client waits for a go-ahead before sending its body.
    static bool wantsContinue(const Parser& parser);
    static HttpRequest request(Parser& parser);
    // What a request refused by the parser is answered (413, 431 or 400); the connection closes after.
    static HttpReply refusal(const boost::beast::error_code& error);
    // Status line, headers, length and body in one string; HEAD and 304 replies carry no body.
    static std::string serialize(const HttpReply& reply, bool head, bool keepAlive);
    // The same into `out` (replacing what it held), reusing its room.
    static void serialize(std::string& out, const HttpReply& reply, bool head, bool keepAlive);
    static constexpr const char* continueLine = "HTTP/1.1 100 Continue\r\n\r\n";
};

} // namespace sk::server
