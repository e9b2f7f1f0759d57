#pragma once
// Text from outside (stored values, file contents, arguments) made safe to print on a terminal.

#include <cstddef>
#include <string>
#include <string_view>

namespace sk {

class TerminalText {
  public:
    // One line whatever the text holds (EscapedText::escaped).
    static std::string escaped(std::string_view text);
    // `text` in double quotes, escaped, cut to at most `maxBytes` of it and marked "..." when cut; the
    // cut falls between characters, never inside one.
    static std::string quoted(std::string_view text, size_t maxBytes = 200);
};

} // namespace sk
