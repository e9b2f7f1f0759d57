/*
 * Writes and reads web form bodies. encoded joins the fields, passing each name and value through
 * encode; parse splits on the separators first and only then calls decode, so an escaped "&" or
 * "=" stays part of its text.
 */
#include "engine/services/FormBody.h"

namespace sk {
namespace {

bool unreserved(unsigned char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' ||
           c == '.' || c == '_' || c == '~';
}

// Takes both letter cases, though encode writes capitals only; -1 marks anything else.
int hexValue(char c) {
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    return -1;
}

} // namespace

FormBody& FormBody::add(std::string_view name, std::string_view value) {
    fields_.emplace_back(std::string(name), std::string(value));
    return *this;
}

std::string FormBody::encoded() const {
    std::string out;
    for (const auto& [name, value] : fields_) {
        // Even an empty first field leaves "=" in out, so only the first field goes without a
        // separator.
        if (!out.empty())
            out += '&';
        out += encode(name);
        out += '=';
        out += encode(value);
    }
    return out;
}

std::string FormBody::encode(std::string_view text) {
    static constexpr char digits[] = "0123456789ABCDEF";
    std::string out;
    out.reserve(text.size());
    for (const char ch : text) {
        // Unsigned, so the shift below gives an index of 0 to 15: byte 0xC3 becomes "%C3".
        const auto c = static_cast<unsigned char>(ch);
        if (unreserved(c)) {
            out += ch;
        } else {
            out += '%';
            out += digits[c >> 4];
            out += digits[c & 0x0F];
        }
    }
    return out;
}

std::optional<std::string> FormBody::decode(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (c == '+') {
            out += ' ';
        } else if (c == '%') {
            // Both digits must lie inside the text: "%41" passes, "%4" at the end does not.
            if (i + 2 >= text.size())
                return std::nullopt;
            const int high = hexValue(text[i + 1]);
            const int low = hexValue(text[i + 2]);
            if (high < 0 || low < 0)
                return std::nullopt;
            out += static_cast<char>(high * 16 + low);
            i += 2;
        } else {
            out += c;
        }
    }
    return out;
}

std::optional<std::vector<FormBody::Field>> FormBody::parse(std::string_view body) {
    std::vector<Field> fields;
    std::size_t start = 0;
    // After the last piece start is size + 1, which ends the loop; a trailing "&" gives one more,
    // empty piece.
    while (start <= body.size()) {
        std::size_t end = body.find('&', start);
        if (end == std::string_view::npos)
            end = body.size();
        const std::string_view piece = body.substr(start, end - start);
        if (!piece.empty()) {
            const std::size_t eq = piece.find('=');
            // Only the first "=" splits: "a=b=c" gives "a" and "b=c", and "a" alone gives an empty
            // value.
            auto name = decode(piece.substr(0, eq));
            auto value = decode(eq == std::string_view::npos ? std::string_view{} : piece.substr(eq + 1));
            if (!name || !value)
                return std::nullopt;
            fields.emplace_back(std::move(*name), std::move(*value));
        }
        start = end + 1;
    }
    return fields;
}

} // namespace sk
