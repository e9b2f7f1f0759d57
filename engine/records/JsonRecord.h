#pragma once
// Plain records to and from compact JSON text. A record lists its public fields, in declaration order,
// in a member `template <class V> void fields(V& v) { v("name", name); ... }`.

#include "engine/records/JsonRecordReader.h"
#include "engine/records/JsonRecordWriter.h"

#include <optional>
#include <string>
#include <string_view>

namespace sk {

class JsonRecord {
  public:
    template <class R>
    static std::string toText(const R& record) {
        // `fields` serves reading and writing alike, so it is not const; the writer works on a copy.
        R copy = record;
        JsonRecordWriter writer;
        copy.fields(writer);
        return writer.text();
    }

    // Reads `text` over `record`: named members replace fields, others keep their values. On failure
    // `record` is left exactly as it was and `error` (when given) says why.
    template <class R>
    static bool read(std::string_view text, R& record, std::string* error = nullptr) {
        R updated = record;
        JsonRecordReader reader(text);
        updated.fields(reader);
        if (!reader.ok()) {
            if (error)
                *error = reader.error();
            return false;
        }
        record = std::move(updated);
        return true;
    }

    // A fresh record (`R{}`) with the text laid over it; nothing when the text cannot be read.
    template <class R>
    static std::optional<R> parse(std::string_view text, std::string* error = nullptr) {
        R record{};
        if (!read(text, record, error))
            return std::nullopt;
        return record;
    }
};

} // namespace sk
