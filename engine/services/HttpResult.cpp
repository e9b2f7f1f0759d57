/*
 * Maps a request's outcome to a string literal, so the returned pointer stays valid and is not
 * freed.
 */
#include "engine/services/HttpResult.h"

namespace sk {

const char* httpResultKindName(HttpResultKind kind) {
    switch (kind) {
    case HttpResultKind::success:
        return "success";
    case HttpResultKind::connectionError:
        return "connection error";
    case HttpResultKind::protocolError:
        return "protocol error";
    case HttpResultKind::dataProcessingError:
        return "data processing error";
    }
    // Reached only by a value outside the enumeration.
    return "connection error";
}

} // namespace sk
