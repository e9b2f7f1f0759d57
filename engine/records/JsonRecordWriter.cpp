/*
 * Gathers fields into an insertion-ordered JSON object, which `text` then prints; a name written
 * twice keeps its first place and takes the last value.
 */
#include "engine/records/JsonRecordWriter.h"

#include <nlohmann/json.hpp>

namespace sk {

struct JsonRecordWriter::Members {
    // Starts as an object, not the default null, so a record without fields still prints as {}.
    nlohmann::ordered_json object = nlohmann::ordered_json::object();
};

JsonRecordWriter::JsonRecordWriter() : members_(std::make_unique<Members>()) {}
// Defined here, where `Members` is complete, as `unique_ptr` needs for deleting it.
JsonRecordWriter::~JsonRecordWriter() = default;

void JsonRecordWriter::operator()(std::string_view name, const int32_t& value) {
    members_->object[std::string(name)] = value;
}

void JsonRecordWriter::operator()(std::string_view name, const bool& value) {
    members_->object[std::string(name)] = value;
}

void JsonRecordWriter::operator()(std::string_view name, const std::string& value) {
    members_->object[std::string(name)] = value;
}

void JsonRecordWriter::operator()(std::string_view name, const std::vector<int32_t>& value) {
    members_->object[std::string(name)] = value;
}

std::string JsonRecordWriter::text() const {
    return members_->object.dump(-1, ' ', false, nlohmann::ordered_json::error_handler_t::replace);
}

} // namespace sk
