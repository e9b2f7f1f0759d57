/*
 * Walks the text one UTF-8 character at a time, decodes each to its code point, and copies it or
 * writes all its bytes as \xNN. The bytes written come from the input, not from the code point.
 */
#include "server/ReportText.h"

#include "engine/core/EscapedText.h"

namespace sk::server {
namespace {

void appendHex(std::string& out, unsigned char byte) {
    static constexpr char hex[] = "0123456789abcdef";
    out += "\\x";
    out += hex[byte >> 4];
    out += hex[byte & 0xf];
}

// Takes one whole character of 1 to 4 bytes and joins the payload bits of its lead and
// continuation bytes: e2 80 ae gives 0x2000 | 0 | 0x2e, which is U+202E.
unsigned decode(std::string_view character) {
    const auto byte = [&](size_t i) { return unsigned(static_cast<unsigned char>(character[i])); };
    switch (character.size()) {
    case 1:
        return byte(0);
    case 2:
        return (byte(0) & 0x1f) << 6 | (byte(1) & 0x3f);
    case 3:
        return (byte(0) & 0x0f) << 12 | (byte(1) & 0x3f) << 6 | (byte(2) & 0x3f);
    default:
        return (byte(0) & 0x07) << 18 | (byte(1) & 0x3f) << 12 | (byte(2) & 0x3f) << 6 | (byte(3) & 0x3f);
    }
}

} // namespace

bool ReportText::isBidiControl(unsigned c) {
    return c == 0x061c || c == 0x200e || c == 0x200f || (c >= 0x202a && c <= 0x202e) ||
           (c >= 0x2066 && c <= 0x2069);
}

std::string ReportText::escaped(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (size_t at = 0; at < text.size();) {
        // The length of the whole character at `at`; 1 for a byte that starts none.
        const std::string_view rest = text.substr(at, 4);
        size_t length = 1;
        while (length < rest.size() && EscapedText::cutBetweenCharacters(rest, length) == 0)
            ++length;
        const std::string_view character = text.substr(at, length);
        // In UTF-8 a byte from 0x80 up cannot be a character alone, so it is escaped without being
        // decoded; decode() would take it for a code point.
        const bool broken = length == 1 && static_cast<unsigned char>(character[0]) >= 0x80;
        const unsigned c = broken ? 0 : decode(character);
        if (broken || c < 0x20 || c == 0x7f || (c >= 0x80 && c <= 0x9f) || isBidiControl(c)) {
            for (const char byte : character)
                appendHex(out, static_cast<unsigned char>(byte));
        } else {
            out.append(character);
        }
        at += length;
    }
    return out;
}

} // namespace sk::server
