#pragma once
// Takes a record's fields out of one JSON object text: members in any order, missing ones left as they
// are, unknown ones ignored. The first problem found is kept as a reason; nothing is ever thrown.

#include <nlohmann/json_fwd.hpp>

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace sk {

class JsonRecordReader {
  public:
    // Parses `text` now; a text that is not one JSON object, or is nested more than 64 levels deep,
    // makes the reader fail at once.
    explicit JsonRecordReader(std::string_view text);
    ~JsonRecordReader();
    JsonRecordReader(const JsonRecordReader&) = delete;
    JsonRecordReader& operator=(const JsonRecordReader&) = delete;

    // One member per call; a record's `fields(v)` calls these. A member of another kind (or an integer
    // beyond 32 bits) leaves the field alone and fails the reader; after a failure nothing is taken.
    void operator()(std::string_view name, int32_t& value);
    void operator()(std::string_view name, bool& value);
    void operator()(std::string_view name, std::string& value);
    void operator()(std::string_view name, std::vector<int32_t>& value);

    bool ok() const { return error_.empty(); }
    // Why the text could not be read, e.g. `member "levelNo": expected an integer, found a string`.
    const std::string& error() const { return error_; }

  private:
    // The member called `name`, or null when it is missing or the reader has failed.
    const nlohmann::ordered_json* member(std::string_view name) const;
    void fail(std::string_view name, std::string_view expected, const nlohmann::ordered_json& found);

    std::unique_ptr<nlohmann::ordered_json> document_;
    std::string error_;
};

} // namespace sk
