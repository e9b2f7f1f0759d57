#pragma once
// Text from outside (stored values, file contents, arguments) made safe to print on a terminal.

#include <cstddef>
#include <string>
#include <string_view>

namespace sk {

class TerminalText {
  public:
    // One line whatever the text holds: line breaks, tabs and \ as \n \t \\; control characters (C0,
    // DEL, and the C1 range U+0080 to U+009F, which terminals also obey) and bytes that are not UTF-8
    // as \xNN, byte by byte. Everything else is kept, other characters included.
    static std::string escaped(std::string_view text);
    // `text` in double quotes, escaped, cut to at most `maxBytes` of it and marked "..." when cut; the
    // cut falls between characters, never inside one.
    static std::string quoted(std::string_view text, size_t maxBytes = 200);
};

} // namespace sk
