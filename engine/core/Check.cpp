#include "engine/core/Check.h"

#include "engine/core/Log.h"

#include <cstdio>
#include <cstdlib>
#include <string>

namespace sk {

void CheckFailure::report(std::string_view message, const char* file, int line) {
    std::string text = "check failed: ";
    text += message;
    text += " (";
    text += file;
    text += ":";
    text += std::to_string(line);
    text += ")";
    Log::error(text);
}

void CheckFailure::abortAfter(std::string_view message, const char* file, int line) {
    report(message, file, line);
    // The log's console may be off (tests turn it off): the reason still reaches standard error.
    std::fprintf(stderr, "check failed: %.*s\n", int(message.size()), message.data());
    std::fflush(stderr);
    std::abort();
}

} // namespace sk
