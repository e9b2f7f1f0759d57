/*
 * Prints each text plus a newline to stderr, bounded by its length.
 */
#include "engine/core/ConsoleLogSink.h"

#include <cstdio>

namespace sk {

void ConsoleLogSink::write(std::string_view text) {
    std::fprintf(stderr, "%.*s\n", int(text.size()), text.data());
}

} // namespace sk
