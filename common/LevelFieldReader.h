#pragma once
// Reading the numbers of a level definition with a reason when one is not a number.

#include <cstdint>
#include <string>
#include <string_view>

namespace sk {

// Helpers shared by the level definition parsers: integers with an error text, and values quoted
// safely for that text.
class LevelFieldReader {
  public:
    // True and `out` set when `text` is a 32-bit decimal integer; otherwise false and `error` says
    // why, starting with `what` ("field 4 (nextLevelValue): \"x\" is not an integer").
    static bool readInt(std::string_view text, std::string_view what, int32_t& out, std::string& error);
    // The text in double quotes, control bytes escaped, cut after a few dozen bytes.
    static std::string quote(std::string_view text);
};

} // namespace sk
