/*
 * Walks text one UTF-8 character at a time, either to rewrite it as a single line or to find a cut
 * that splits no character. Both walks rest on one decoder that gives 0 for a byte starting no
 * well-formed character. The caller then moves on by that one byte, so broken input is still
 * walked to its end.
 */
#include "engine/core/EscapedText.h"

#include <algorithm>
#include <cstdint>

namespace sk {

namespace {

// The length of the well-formed UTF-8 character at `at` (overlong forms, surrogates and values past
// U+10FFFF are not), or 0 when the byte there starts none.
size_t characterLength(std::string_view text, size_t at, uint32_t& codePoint) {
    const auto byte = [&](size_t i) { return static_cast<unsigned char>(text[i]); };
    const unsigned char first = byte(at);
    if (first < 0x80) {
        codePoint = first;
        return 1;
    }
    size_t length = 0;
    unsigned char low = 0x80, high = 0xbf; // the range of the second byte
    // 0xc0 and 0xc1 could only begin overlong forms of ASCII, so they end in the 0 case.
    if (first >= 0xc2 && first <= 0xdf) {
        length = 2;
        codePoint = first & 0x1f;
    } else if (first >= 0xe0 && first <= 0xef) {
        length = 3;
        codePoint = first & 0x0f;
        // After 0xe0 a second byte below 0xa0 would be overlong; after 0xed one above 0x9f would
        // give a surrogate.
        low = first == 0xe0 ? 0xa0 : 0x80;
        high = first == 0xed ? 0x9f : 0xbf;
    } else if (first >= 0xf0 && first <= 0xf4) {
        length = 4;
        codePoint = first & 0x07;
        low = first == 0xf0 ? 0x90 : 0x80;
        high = first == 0xf4 ? 0x8f : 0xbf;
    } else {
        return 0;
    }
    if (at + length > text.size())
        return 0;
    for (size_t i = 1; i < length; ++i) {
        const unsigned char next = byte(at + i);
        if (next < (i == 1 ? low : 0x80) || next > (i == 1 ? high : 0xbf))
            return 0;
        // Each further byte adds six bits: for c3 a9, 3 << 6 | 0x29 gives U+00E9.
        codePoint = codePoint << 6 | (next & 0x3f);
    }
    return length;
}

void appendHex(std::string& out, unsigned char byte) {
    static constexpr char hex[] = "0123456789abcdef";
    out += "\\x";
    out += hex[byte >> 4];
    out += hex[byte & 0xf];
}

} // namespace

std::string EscapedText::escaped(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (size_t at = 0; at < text.size();) {
        uint32_t codePoint = 0;
        const size_t length = characterLength(text, at, codePoint);
        if (length == 0) {
            appendHex(out, static_cast<unsigned char>(text[at]));
            ++at;
            continue;
        }
        if (length == 1) {
            switch (text[at]) {
            // Doubled, so a backslash followed by n in the text stays distinct from an escaped
            // line break.
            case '\\':
                out += "\\\\";
                break;
            case '\n':
                out += "\\n";
                break;
            case '\r':
                out += "\\r";
                break;
            case '\t':
                out += "\\t";
                break;
            default:
                if (codePoint < 0x20 || codePoint == 0x7f)
                    appendHex(out, static_cast<unsigned char>(text[at]));
                else
                    out += text[at];
            }
        } else if (codePoint >= 0x80 && codePoint <= 0x9f) {
            // C1 controls: a terminal takes U+009B as the start of a command, as it does ESC [.
            for (size_t i = 0; i < length; ++i)
                appendHex(out, static_cast<unsigned char>(text[at + i]));
        } else {
            out.append(text.substr(at, length));
        }
        at += length;
    }
    return out;
}

size_t EscapedText::cutBetweenCharacters(std::string_view text, size_t maxBytes) {
    size_t cut = 0;
    while (cut < text.size()) {
        uint32_t codePoint = 0;
        const size_t length = std::max<size_t>(characterLength(text, cut, codePoint), 1);
        // With "aé" and a limit of 2, the two bytes of é would reach 3, so the cut stays at 1.
        if (cut + length > maxBytes)
            break;
        cut += length;
    }
    return cut;
}

} // namespace sk
