/*
 * Decides whether a posted form may be stored and turns it into a CheckedRecord. check() tests
 * size and content type before it parses anything, then each field's encoding and name, then the
 * counts, the table, the agreed values and the record's own names. The first failing test ends the
 * call with its status and reason, so a refused record carries no table and no fields.
 */
#include "server/FormCheck.h"

#include "engine/services/FormBody.h"

#include <algorithm>
#include <set>

namespace sk::server {
namespace {

CheckedRecord refuse(int status, std::string reason) {
    CheckedRecord record;
    record.status = status;
    record.reason = std::move(reason);
    return record;
}

// "application/x-www-form-urlencoded", with or without parameters such as a charset.
bool isFormType(std::string_view contentType) {
    // With no ";" find gives npos and substr takes the whole text.
    std::string_view type = contentType.substr(0, contentType.find(';'));
    // Drops the space in "application/x-www-form-urlencoded ; charset=utf-8"; a leading space or a
    // tab stays and fails the comparison.
    while (!type.empty() && type.back() == ' ')
        type.remove_suffix(1);
    return type.size() == FormBody::contentType.size() &&
           std::equal(type.begin(), type.end(), FormBody::contentType.begin(),
                      [](char a, char b) { return (a >= 'A' && a <= 'Z' ? char(a - 'A' + 'a') : a) == b; });
}

} // namespace

bool FormCheck::isKnownTable(std::string_view table) {
    static constexpr std::string_view tables[] = {"pellinor_app_opening", "pellinor_game_playing",
                                                  "pellinor_game_completed", "pellinor_ads_showing",
                                                  "pellinor_rate_us"};
    return std::find(std::begin(tables), std::end(tables), table) != std::end(tables);
}

// Walks lead bytes and their continuation bytes, building each code point six bits at a time: C3
// A9 gives 3, then 3 * 64 + 0x29 = 0xE9. Empty text passes.
bool FormCheck::isUtf8(std::string_view text) {
    std::size_t i = 0;
    while (i < text.size()) {
        const auto c = static_cast<unsigned char>(text[i]);
        std::size_t length = 0;
        uint32_t point = 0;
        if (c < 0x80) {
            ++i;
            continue;
        } else if ((c & 0xE0) == 0xC0) {
            length = 2;
            point = c & 0x1F;
        } else if ((c & 0xF0) == 0xE0) {
            length = 3;
            point = c & 0x0F;
        } else if ((c & 0xF8) == 0xF0) {
            length = 4;
            point = c & 0x07;
        } else {
            return false;
        }
        // A lead byte near the end may promise more bytes than remain; this keeps the loop below
        // inside the text.
        if (i + length > text.size())
            return false;
        for (std::size_t k = 1; k < length; ++k) {
            const auto next = static_cast<unsigned char>(text[i + k]);
            if ((next & 0xC0) != 0x80)
                return false;
            point = (point << 6) | (next & 0x3F);
        }
        // Overlong forms, surrogates and points past the last plane are not UTF-8.
        static constexpr uint32_t smallest[] = {0, 0, 0x80, 0x800, 0x10000};
        // C0 80 decodes to 0, below the 0x80 a two-byte form must reach, and ED A0 80 to 0xD800, a
        // surrogate; both are refused.
        if (point < smallest[length] || point > 0x10FFFF || (point >= 0xD800 && point <= 0xDFFF))
            return false;
        i += length;
    }
    return true;
}

CheckedRecord FormCheck::check(std::string_view contentType, std::string_view body) const {
    if (body.size() > maxBodyBytes_)
        return refuse(413, "body larger than " + std::to_string(maxBodyBytes_) + " bytes");
    if (!isFormType(contentType))
        return refuse(415, "expected application/x-www-form-urlencoded");
    auto fields = FormBody::parse(body);
    if (!fields)
        return refuse(400, "broken %-escape");

    CheckedRecord record;
    std::vector<std::string> names;
    std::vector<std::string> values;
    std::vector<std::string> agreed;
    names.reserve(fields->size() / 2);
    values.reserve(fields->size() / 2);
    agreed.reserve(2);
    int tables = 0;
    for (auto& [name, value] : *fields) {
        if (!isUtf8(name) || !isUtf8(value))
            return refuse(400, "field not UTF-8");
        if (name == "tb") {
            // A later tb overwrites the table, but the count then ends above one and the form is
            // refused.
            ++tables;
            record.table = std::move(value);
        } else if (name == "names[]") {
            names.push_back(std::move(value));
        } else if (name == "values[]") {
            values.push_back(std::move(value));
        } else if (name == "kv[]") {
            agreed.push_back(std::move(value));
        } else {
            return refuse(400, "unexpected field");
        }
    }
    if (tables != 1)
        return refuse(400, "expected one tb");
    if (!isKnownTable(record.table))
        return refuse(400, "unknown table");
    if (names.size() != values.size())
        return refuse(400, "as many values as names expected");
    if (names.size() > maxFields)
        return refuse(400, "too many fields");
    // The size is tested first, so the indexes are reached only when both values exist.
    if (agreed.size() != 2 || agreed[0] != agreed_[0] || agreed[1] != agreed_[1])
        return refuse(403, "agreed values missing or wrong");
    // The game sends a handful of fields: comparing with those before is cheaper than a set then.
    constexpr std::size_t fewFields = 16;
    // Holds views into names, so those strings must stay in place until the last name has been
    // compared.
    std::set<std::string_view> seen;
    record.fields.reserve(names.size());
    for (std::size_t i = 0; i < names.size(); ++i) {
        if (names[i].empty())
            return refuse(400, "empty field name");
        const bool repeated = names.size() <= fewFields
                                  ? std::find(names.begin(), names.begin() + std::ptrdiff_t(i), names[i]) !=
                                        names.begin() + std::ptrdiff_t(i)
                                  : !seen.insert(names[i]).second;
        if (repeated)
            return refuse(400, "repeated field name");
    }
    // A separate pass, since moving a name out earlier would leave later comparisons looking at a
    // moved-from string.
    for (std::size_t i = 0; i < names.size(); ++i)
        record.fields.emplace_back(std::move(names[i]), std::move(values[i]));
    return record;
}

} // namespace sk::server
