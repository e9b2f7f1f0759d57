#pragma once
// Float to text for log lines: the shortest decimal form that reads back as the same float.

#include <cstdio>
#include <cstdlib>
#include <string>

namespace sk {

// Built on printf and strtof rather than std::to_chars, which the browser toolchain lacks for floats.
inline std::string floatText(float value) {
    char buffer[32];
    for (int digits = 1; digits <= 9; ++digits) {
        std::snprintf(buffer, sizeof buffer, "%.*g", digits, static_cast<double>(value));
        if (std::strtof(buffer, nullptr) == value)
            return buffer;
    }
    // NaN never reads back equal; nine digits always do otherwise.
    return buffer;
}

} // namespace sk
