#pragma once
// The persistent key-value store: strings and 32-bit integers under text keys.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace sk {

class PrefStore {
  public:
    virtual ~PrefStore() = default;

    // A key holds either a string or an integer. Reading a missing key, or a key of the other kind,
    // gives the default.
    virtual std::string getString(std::string_view key, std::string_view defaultValue = "") const = 0;
    virtual int32_t getInt(std::string_view key, int32_t defaultValue = 0) const = 0;
    // Each write is durable once it returns. False (and a log line) when the store could not write.
    virtual bool setString(std::string_view key, std::string_view value) = 0;
    virtual bool setInt(std::string_view key, int32_t value) = 0;
    virtual bool hasKey(std::string_view key) const = 0;
    virtual bool deleteKey(std::string_view key) = 0;
    virtual bool deleteAll() = 0;
    // Every key, sorted, for tools that show what the store holds.
    virtual std::vector<std::string> keys() const = 0;
    // True for a key that holds an integer.
    virtual bool isInt(std::string_view key) const = 0;
};

} // namespace sk
