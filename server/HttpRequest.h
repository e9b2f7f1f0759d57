#pragma once
// One request as the server's routes see it: method, decoded path, raw query, headers and body.

#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace sk::server {

struct HttpRequest {
    std::string method;
    // The path percent-decoded, without its query.
    std::string path;
    // What follows the "?", as sent.
    std::string query;
    // As sent, in order; names compare without case.
    std::vector<std::pair<std::string, std::string>> headers;
    std::string body;

    // The first value of header `name` (any case), "" when absent.
    std::string_view header(std::string_view name) const;
    bool hasHeader(std::string_view name) const;
};

} // namespace sk::server
