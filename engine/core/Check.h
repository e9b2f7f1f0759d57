#pragma once
// Loud misuse of the engine: SK_CHECK(condition, message) writes the message to the log when the
// condition is false and then stops a debug (and sanitizer) build; a release build only logs and goes
// on, so the caller still refuses what it was asked.

#include <string_view>

namespace sk {

// What a failed SK_CHECK does: logs "check failed: <message> (<file>:<line>)", then aborts unless NDEBUG.
class CheckFailure {
  public:
    [[noreturn]] static void abortAfter(std::string_view message, const char* file, int line);
    static void report(std::string_view message, const char* file, int line);
};

} // namespace sk

#ifdef NDEBUG
#define SK_CHECK(condition, message)                                                                         \
    do {                                                                                                     \
        if (!(condition)) [[unlikely]]                                                                       \
            ::sk::CheckFailure::report((message), __FILE__, __LINE__);                                       \
    } while (0)
#else
#define SK_CHECK(condition, message)                                                                         \
    do {                                                                                                     \
        if (!(condition)) [[unlikely]]                                                                       \
            ::sk::CheckFailure::abortAfter((message), __FILE__, __LINE__);                                   \
    } while (0)
#endif
