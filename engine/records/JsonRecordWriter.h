#pragma once
// Collects a record's fields, in the order the record names them, into one compact JSON object.

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace sk {

class JsonRecordWriter {
  public:
    JsonRecordWriter();
    ~JsonRecordWriter();
    JsonRecordWriter(const JsonRecordWriter&) = delete;
    JsonRecordWriter& operator=(const JsonRecordWriter&) = delete;

    // One member per call; a record's `fields(v)` calls these. The kinds records may hold.
    void operator()(std::string_view name, const int32_t& value);
    void operator()(std::string_view name, const bool& value);
    void operator()(std::string_view name, const std::string& value);
    void operator()(std::string_view name, const std::vector<int32_t>& value);

    // No white space; integers in decimal, booleans as true and false, strings in UTF-8 (a byte that
    // is not valid UTF-8 is written as U+FFFD rather than failing the whole record).
    std::string text() const;

  private:
    struct Members;
    std::unique_ptr<Members> members_;
};

} // namespace sk
