#pragma once
// A key-value store that lives only as long as the object: for tests, and the fallback when no lasting
// store can be opened.

#include "engine/services/PrefStore.h"

#include <map>
#include <memory>
#include <variant>

namespace sk {

class MemoryPrefStore : public PrefStore {
  public:
    // A store for this run holding every key of `from` that can be read, each as the kind it is stored
    // as; keys that cannot be read are left out (a second game's or tab's copy, a store that cannot be
    // written).
    static std::unique_ptr<MemoryPrefStore> copyOf(const PrefStore& from);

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
    std::map<std::string, std::variant<std::string, int32_t>, std::less<>> values_;
};

} // namespace sk
