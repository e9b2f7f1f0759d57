#pragma once
// The outcome of one HTTP request: its kind, the status code, the reply text and the client's error text.

#include <string>

namespace sk {

enum class HttpResultKind {
    // A reply with a 2xx status.
    success,
    // No reply: refused, unreachable, name not found, TLS refused, timed out, or cancelled by the client.
    connectionError,
    // A reply whose status is not 2xx (its text is still handed over), redirects included, which are
    // never followed.
    protocolError,
    // A reply that could not be taken in: larger than the client accepts or badly encoded.
    dataProcessingError,
};

struct HttpResult {
    HttpResultKind kind = HttpResultKind::connectionError;
    // The HTTP status; 0 when no reply came.
    int status = 0;
    // The reply body as received (empty when none came).
    std::string text;
    // What the client says went wrong; empty on success.
    std::string error;
};

// "success", "connection error", "protocol error" or "data processing error".
const char* httpResultKindName(HttpResultKind kind);

} // namespace sk
