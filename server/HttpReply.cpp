/*
 * Builds a reply from a status and a body, marked as UTF-8 plain text.
 */
#include "server/HttpReply.h"

namespace sk::server {

HttpReply HttpReply::text(int status, std::string body) {
    HttpReply reply;
    reply.status = status;
    reply.body = std::move(body);
    reply.headers.emplace_back("Content-Type", "text/plain; charset=utf-8");
    return reply;
}

} // namespace sk::server
