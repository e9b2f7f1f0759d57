#include "server/HttpServer.h"

#include "server/MemoryStream.h"

namespace sk::server {

std::string HttpServer::answerConnection(std::string_view request) {
    MemoryStream stream(request);
    bool closed = false;
    // As the socket's loop: one request after another until the client or the server closes, or the
    // kept-alive count is used up (the last request is told the connection closes).
    for (size_t i = 0; i < keep_alive_max_count_ && !closed && !stream.drained(); ++i) {
        if (!process_request(stream, i + 1 == keep_alive_max_count_, closed, {}))
            break;
        stream.nextRequest();
    }
    return stream.written();
}

} // namespace sk::server
