/*
 * Reads one integer field through KvFunc::stringToInt and, when that fails, builds a message from
 * the field name, the quoted text and the reason. `out` is written on success and `error` on
 * failure, so the other one keeps its old value.
 */
#include "common/LevelFieldReader.h"

#include "common/KvFunc.h"

#include <cstdio>

namespace sk {

namespace {
constexpr size_t kQuoteLimit = 40;

// Separates the two failure reasons: "99999999999" has the shape of an integer and is reported as
// too large, "12x" as no integer.
bool looksLikeInteger(std::string_view text) {
    if (!text.empty() && (text[0] == '+' || text[0] == '-'))
        text.remove_prefix(1);
    if (text.empty())
        return false;
    for (char c : text)
        if (c < '0' || c > '9')
            return false;
    return true;
}
} // namespace

bool LevelFieldReader::readInt(std::string_view text, std::string_view what, int32_t& out,
                               std::string& error) {
    if (const auto v = KvFunc::stringToInt(text)) {
        out = *v;
        return true;
    }
    error = std::string(what) + ": " + quote(text) +
            (looksLikeInteger(text) ? " does not fit a 32-bit integer" : " is not an integer");
    return false;
}

std::string LevelFieldReader::quote(std::string_view text) {
    std::string out = "\"";
    const bool cut = text.size() > kQuoteLimit;
    // The limit counts source bytes, before escaping lengthens them, and may cut through a
    // multi-byte character.
    for (char c : text.substr(0, kQuoteLimit)) {
        // As a signed char, a UTF-8 byte would be negative and would wrongly pass the control byte
        // test.
        const auto u = static_cast<unsigned char>(c);
        if (u < 0x20 || u == 0x7F || c == '"' || c == '\\') {
            char buf[8];
            std::snprintf(buf, sizeof buf, "\\x%02X", u);
            out += buf;
        } else {
            out += c;
        }
    }
    out += cut ? "\"..." : "\"";
    return out;
}

} // namespace sk
