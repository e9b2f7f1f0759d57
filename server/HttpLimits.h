#pragma once
// How much a connection may send and how long it may take: the bounds that keep slow or hostile
// clients from holding the server.

#include <chrono>
#include <cstddef>

namespace sk::server {

struct HttpLimits {
    // Every body, whatever its transfer encoding, is cut off past this.
    std::size_t maxBodyBytes = 16 * 1024;
    // Room for a long Range list (answered with the whole file) and large cookies, still bounded.
    std::size_t maxHeaderBytes = 64 * 1024;
    // From the first byte awaited (on a kept-alive connection: from the last reply) to the end of the
    // headers; then from there to the end of the body.
    std::chrono::milliseconds headerDeadline{10000};
    std::chrono::milliseconds bodyDeadline{20000};
    // A reply the client does not take within this is dropped with its connection.
    std::chrono::milliseconds writeDeadline{30000};
    // Requests answered on one connection before it is closed (the client then opens another). High,
    // since the game's one connection per device is the common case.
    unsigned maxRequestsPerConnection = 100000;
};

} // namespace sk::server
