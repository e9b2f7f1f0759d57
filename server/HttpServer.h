#pragma once
// cpp-httplib's server, which can also take one connection's bytes from memory: the same request
// parsing, routing and answers as on a socket, for the fuzz target and tests.

#include <httplib.h>

#include <string>
#include <string_view>

namespace sk::server {

class HttpServer : public httplib::Server {
  public:
    // What the server writes back to a client that sent `request` and then closed its side: each
    // request of the connection answered in turn, as many as a kept-alive socket would take.
    std::string answerConnection(std::string_view request);
};

} // namespace sk::server
