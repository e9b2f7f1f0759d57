/*
 * Decides which links may be opened, by scheme, length and characters, without parsing the address
 * further.
 */
#include "engine/services/DeviceFacts.h"

#include <algorithm>
#include <cctype>

namespace sk {
namespace {

bool startsWithNoCase(std::string_view text, std::string_view prefix) {
    return text.size() >= prefix.size() &&
           std::equal(prefix.begin(), prefix.end(), text.begin(), [](char a, char b) {
               // tolower is undefined for negative values, which a plain char above 0x7F can be.
               return std::tolower(static_cast<unsigned char>(a)) ==
                      std::tolower(static_cast<unsigned char>(b));
           });
}

} // namespace

bool DeviceFacts::isOpenableUrl(std::string_view url) {
    if (url.size() > 2048)
        return false;
    std::string_view rest;
    if (startsWithNoCase(url, "https://"))
        rest = url.substr(8);
    else if (startsWithNoCase(url, "market://"))
        rest = url.substr(9);
    else
        return false;
    if (rest.empty())
        return false;
    // Bytes from 0x80 up fail whether char is signed (negative) or unsigned (too large).
    return std::all_of(rest.begin(), rest.end(), [](char c) { return c > ' ' && c < 0x7F; });
}

} // namespace sk
