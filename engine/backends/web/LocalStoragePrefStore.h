#pragma once
// The browser's persistent store: every key lives in localStorage as "stallkeeper:" + key, holding
// its value as JSON (a number for an integer, a quoted text for a string), so the two kinds stay apart.

#include "engine/services/PrefStore.h"

#include <set>
#include <string>

namespace sk {

class LocalStoragePrefStore : public PrefStore {
  public:
    static constexpr std::string_view keyPrefix = "stallkeeper:";

    // False when the page may not use localStorage (some private modes, sandboxed frames); every
    // write then fails with a log line and every read gives its default.
    static bool available();

    std::string getString(std::string_view key, std::string_view defaultValue = "") const override;
    int32_t getInt(std::string_view key, int32_t defaultValue = 0) const override;
    bool setString(std::string_view key, std::string_view value) override;
    bool setInt(std::string_view key, int32_t value) override;
    bool hasKey(std::string_view key) const override;
    bool deleteKey(std::string_view key) override;
    bool deleteAll() override;
    std::vector<std::string> keys() const override;
    bool isInt(std::string_view key) const override;

  private:
    enum class Kind { Missing, Int, String, Damaged };
    // Reads one key; a string's text goes to `text`, an integer's value to `number`.
    Kind read(std::string_view key, std::string* text, int32_t* number) const;
    // Logs a damaged entry once per key, so a key read every frame does not flood the log.
    void reportDamaged(std::string_view key) const;

    mutable std::set<std::string, std::less<>> reportedDamaged_;
};

} // namespace sk
