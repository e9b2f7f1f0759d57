#pragma once
// What a route answers: a status, its own headers and a body. Length and connection headers are the
// server's to add.

#include <string>
#include <utility>
#include <vector>

namespace sk::server {

struct HttpReply {
    int status = 200;
    std::vector<std::pair<std::string, std::string>> headers;
    std::string body;

    // A plain-text reply.
    static HttpReply text(int status, std::string body);
    HttpReply& with(std::string name, std::string value) {
        headers.emplace_back(std::move(name), std::move(value));
        return *this;
    }
};

} // namespace sk::server
