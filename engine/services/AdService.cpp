/*
 * Turns the advertising enums into the texts used in messages. Each overload is one switch
 * returning a view of a string literal, so the result stays valid for the whole run and nothing is
 * allocated.
 */
#include "engine/services/AdService.h"

namespace sk {

std::string_view enumName(AdInitializationError value) {
    switch (value) {
    case AdInitializationError::Unknown:
        return "Unknown";
    case AdInitializationError::InternalError:
        return "InternalError";
    case AdInitializationError::InvalidArgument:
        return "InvalidArgument";
    case AdInitializationError::NoNetwork:
        return "NoNetwork";
    }
    // Reached only by a number that is no enumerator, such as one cast from an integer. With no
    // default label in the switch, compilers can warn when a new enumerator has no case.
    return "Unknown";
}

std::string_view enumName(AdLoadError value) {
    switch (value) {
    case AdLoadError::Unknown:
        return "Unknown";
    case AdLoadError::NotInitialized:
        return "NotInitialized";
    case AdLoadError::InternalError:
        return "InternalError";
    case AdLoadError::InvalidArgument:
        return "InvalidArgument";
    case AdLoadError::NoFill:
        return "NoFill";
    }
    return "Unknown";
}

std::string_view enumName(AdShowError value) {
    switch (value) {
    case AdShowError::Unknown:
        return "Unknown";
    case AdShowError::NotInitialized:
        return "NotInitialized";
    case AdShowError::NotReady:
        return "NotReady";
    case AdShowError::AlreadyShowing:
        return "AlreadyShowing";
    case AdShowError::PlayerError:
        return "PlayerError";
    case AdShowError::InternalError:
        return "InternalError";
    }
    return "Unknown";
}

// These texts are in capitals, unlike the error names above, so code comparing them must match
// that case.
std::string_view enumName(AdShowCompletionState value) {
    switch (value) {
    case AdShowCompletionState::Completed:
        return "COMPLETED";
    case AdShowCompletionState::Skipped:
        return "SKIPPED";
    case AdShowCompletionState::Unknown:
        return "UNKNOWN";
    }
    return "UNKNOWN";
}

} // namespace sk
