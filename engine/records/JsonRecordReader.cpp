#include "engine/records/JsonRecordReader.h"

#include <nlohmann/json.hpp>

#include <limits>

namespace sk {

namespace {

using Json = nlohmann::ordered_json;

// "a string", "an array", "the number 1.5": enough to see what went wrong in a stored text.
std::string describe(const Json& value) {
    switch (value.type()) {
    case Json::value_t::number_float:
        return "the number " + value.dump();
    case Json::value_t::number_integer:
    case Json::value_t::number_unsigned:
        return "the integer " + value.dump();
    case Json::value_t::null:
        return "null";
    case Json::value_t::boolean:
        return value.get<bool>() ? "true" : "false";
    case Json::value_t::array:
        return "an array";
    case Json::value_t::object:
        return "an object";
    default:
        return "a string";
    }
}

// The value as a 32-bit integer, or false when it is another kind or does not fit.
bool toInt32(const Json& value, int32_t& out) {
    if (value.is_number_unsigned()) {
        const auto v = value.get<uint64_t>();
        if (v > uint64_t(std::numeric_limits<int32_t>::max()))
            return false;
        out = int32_t(v);
        return true;
    }
    if (value.is_number_integer()) {
        const auto v = value.get<int64_t>();
        if (v < std::numeric_limits<int32_t>::min() || v > std::numeric_limits<int32_t>::max())
            return false;
        out = int32_t(v);
        return true;
    }
    return false;
}

// Records are flat: an object of numbers, texts and number lists. The JSON library copies nested
// values recursively (its ordered objects copy a member when they grow), so a damaged or hostile text
// nested thousands deep would overflow the stack; such a text is refused before it is parsed.
constexpr int kMaxDepth = 64;

bool nestedTooDeep(std::string_view text) {
    int depth = 0;
    bool inString = false;
    for (size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (inString) {
            if (c == '\\')
                ++i;
            else if (c == '"')
                inString = false;
        } else if (c == '"') {
            inString = true;
        } else if (c == '[' || c == '{') {
            if (++depth > kMaxDepth)
                return true;
        } else if ((c == ']' || c == '}') && depth > 0) {
            --depth;
        }
    }
    return false;
}

} // namespace

JsonRecordReader::JsonRecordReader(std::string_view text) {
    // The parser takes a NUL for the end of the text and would ignore whatever follows it.
    if (const size_t nul = text.find('\0'); nul != std::string_view::npos) {
        error_ = "a NUL byte at offset " + std::to_string(nul);
        return;
    }
    if (nestedTooDeep(text)) {
        error_ = "nested deeper than " + std::to_string(kMaxDepth) + " levels";
        return;
    }
    Json parsed;
    try {
        parsed = Json::parse(text.begin(), text.end());
    } catch (const std::exception& e) {
        // "[json.exception.parse_error.101] parse error at line 1, column 3: ..." without the tag.
        const std::string what = e.what();
        const auto tagEnd = what.find("] ");
        error_ = "not JSON: " + (tagEnd == std::string::npos ? what : what.substr(tagEnd + 2));
        return;
    }
    if (!parsed.is_object()) {
        error_ = "not a JSON object but " + describe(parsed);
        return;
    }
    document_ = std::make_unique<Json>(std::move(parsed));
}

JsonRecordReader::~JsonRecordReader() = default;

const Json* JsonRecordReader::member(std::string_view name) const {
    if (!ok() || !document_)
        return nullptr;
    const auto it = document_->find(name);
    return it == document_->end() ? nullptr : &*it;
}

void JsonRecordReader::fail(std::string_view name, std::string_view expected, const Json& found) {
    error_ = "member \"" + std::string(name) + "\": expected " + std::string(expected) + ", found " +
             describe(found);
}

void JsonRecordReader::operator()(std::string_view name, int32_t& value) {
    if (const Json* m = member(name); m && !toInt32(*m, value))
        fail(name, "a 32-bit integer", *m);
}

void JsonRecordReader::operator()(std::string_view name, bool& value) {
    const Json* m = member(name);
    if (!m)
        return;
    if (m->is_boolean())
        value = m->get<bool>();
    else
        fail(name, "true or false", *m);
}

void JsonRecordReader::operator()(std::string_view name, std::string& value) {
    const Json* m = member(name);
    if (!m)
        return;
    if (m->is_string())
        value = m->get<std::string>();
    else
        fail(name, "a string", *m);
}

void JsonRecordReader::operator()(std::string_view name, std::vector<int32_t>& value) {
    const Json* m = member(name);
    if (!m)
        return;
    if (!m->is_array()) {
        fail(name, "an array of integers", *m);
        return;
    }
    std::vector<int32_t> items;
    items.reserve(m->size());
    for (const Json& item : *m) {
        int32_t number = 0;
        if (!toInt32(item, number)) {
            fail(std::string(name) + "[" + std::to_string(items.size()) + "]", "a 32-bit integer", item);
            return;
        }
        items.push_back(number);
    }
    value = std::move(items);
}

} // namespace sk
