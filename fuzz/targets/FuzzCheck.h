#pragma once
// What a fuzz target does when a reader breaks a promise that no sanitizer sees: says which, and stops.

#include <cstdio>
#include <cstdlib>
#include <string_view>

namespace sk::fuzz {

// Stops the run (libFuzzer keeps the input as a crash) when `holds` is false.
inline void require(bool holds, const char* promise) {
    if (holds)
        return;
    std::fprintf(stderr, "fuzz: broken promise: %s\n", promise);
    std::abort();
}

// True when `text` holds no control byte (below 0x20, or DEL unless `del` is allowed) other than those
// in `allowed`: what a reader's error text must look like before it reaches a terminal or a log.
inline bool printable(std::string_view text, std::string_view allowed = "", bool del = false) {
    for (const char c : text) {
        const auto u = static_cast<unsigned char>(c);
        if ((u < 0x20 || (u == 0x7F && !del)) && allowed.find(c) == std::string_view::npos)
            return false;
    }
    return true;
}

} // namespace sk::fuzz
