#pragma once
// Bytes from outside (a server's reply, stored values, file contents, arguments) made into one line
// that is safe to log or print on a terminal.

#include <cstddef>
#include <string>
#include <string_view>

namespace sk {

class EscapedText {
  public:
    // One line whatever the text holds: line breaks, tabs and \ as \n \t \\; control characters (C0,
    // DEL, and the C1 range U+0080 to U+009F, which terminals also obey) and bytes that are not UTF-8
    // as \xNN, byte by byte. Everything else is kept, other characters included.
    static std::string escaped(std::string_view text);
    // How many bytes of `text`, at most `maxBytes`, end between two characters (a byte that starts no
    // character counts as one).
    static size_t cutBetweenCharacters(std::string_view text, size_t maxBytes);
};

} // namespace sk
