#pragma once
// Stored text made safe to print on a terminal: nothing in it can move the cursor, change colours,
// reorder what follows or break the line.

#include <string>
#include <string_view>

namespace sk::server {

class ReportText {
  public:
    // Control characters (C0, DEL, the C1 range U+0080 to U+009F), the bidirectional controls (U+061C,
    // U+200E, U+200F, U+202A to U+202E, U+2066 to U+2069) and bytes that are not UTF-8 become \xNN, byte
    // by byte. Everything else, backslashes included (JSON's escapes stay readable), is kept.
    static std::string escaped(std::string_view text);
    static bool isBidiControl(unsigned codePoint);
};

} // namespace sk::server
