/*
 * Looks up request headers by name, scanning them in order and ignoring ASCII case.
 */
#include "server/HttpRequest.h"

#include <algorithm>
#include <cctype>

namespace sk::server {
namespace {

// Header names are ASCII; folding only A-Z needs no locale.
char folded(char c) {
    return c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c;
}

bool sameName(std::string_view a, std::string_view b) {
    return a.size() == b.size() &&
           std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) { return folded(x) == folded(y); });
}

} // namespace

std::string_view HttpRequest::header(std::string_view name) const {
    // The returned view points into this request's own strings, so it must not outlive them.
    for (const auto& [key, value] : headers)
        if (sameName(key, name))
            return value;
    // A header sent with an empty value looks the same; hasHeader() tells them apart.
    return {};
}

bool HttpRequest::hasHeader(std::string_view name) const {
    return std::any_of(headers.begin(), headers.end(),
                       [&](const auto& h) { return sameName(h.first, name); });
}

} // namespace sk::server
