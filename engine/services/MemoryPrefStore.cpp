/*
 * Keeps each key in one sorted map whose value is a variant of text or 32-bit integer, so a key
 * has one kind at a time and the last write decides which. Reads fall back to the default when the
 * key is missing or of the other kind. Writes and deletions report true, as there is no disk that
 * could refuse them.
 */
#include "engine/services/MemoryPrefStore.h"

namespace sk {

std::unique_ptr<MemoryPrefStore> MemoryPrefStore::copyOf(const PrefStore& from) {
    auto copy = std::make_unique<MemoryPrefStore>();
    // Asking for the status first keeps an unreadable key out: its getter would give only the
    // default, which the copy would then hold as if it had been stored.
    for (const std::string& key : from.keys()) {
        switch (from.status(key)) {
        case ReadStatus::Int:
            copy->setInt(key, from.getInt(key));
            break;
        case ReadStatus::String:
            copy->setString(key, from.getString(key));
            break;
        case ReadStatus::Missing:
        case ReadStatus::Unreadable:
            break;
        }
    }
    return copy;
}

std::string MemoryPrefStore::getString(std::string_view key, std::string_view defaultValue) const {
    const auto it = values_.find(key);
    if (it != values_.end())
        if (const auto* text = std::get_if<std::string>(&it->second))
            return *text;
    return std::string(defaultValue);
}

int32_t MemoryPrefStore::getInt(std::string_view key, int32_t defaultValue) const {
    const auto it = values_.find(key);
    if (it != values_.end())
        if (const auto* number = std::get_if<int32_t>(&it->second))
            return *number;
    return defaultValue;
}

bool MemoryPrefStore::setString(std::string_view key, std::string_view value) {
    // A key written again (the level snapshot, at every payment) takes the text into the string it
    // already holds, so a write of the same length or shorter allocates nothing.
    if (const auto it = values_.find(key); it != values_.end()) {
        // Null when the key holds an integer; the assignment below then changes its kind, so after
        // setInt("a", 5) and setString("a", "x") getInt("a") gives the default.
        if (auto* text = std::get_if<std::string>(&it->second))
            text->assign(value);
        else
            it->second = std::string(value);
        return true;
    }
    values_.emplace(std::string(key), std::string(value));
    return true;
}

bool MemoryPrefStore::setInt(std::string_view key, int32_t value) {
    values_.insert_or_assign(std::string(key), value);
    return true;
}

bool MemoryPrefStore::hasKey(std::string_view key) const {
    return values_.find(key) != values_.end();
}

// Deleting a key that is not there counts as success too.
bool MemoryPrefStore::deleteKey(std::string_view key) {
    if (const auto it = values_.find(key); it != values_.end())
        values_.erase(it);
    return true;
}

bool MemoryPrefStore::deleteAll() {
    values_.clear();
    return true;
}

std::vector<std::string> MemoryPrefStore::keys() const {
    std::vector<std::string> out;
    out.reserve(values_.size());
    for (const auto& entry : values_)
        out.push_back(entry.first);
    return out;
}

bool MemoryPrefStore::isInt(std::string_view key) const {
    const auto it = values_.find(key);
    return it != values_.end() && std::holds_alternative<int32_t>(it->second);
}

} // namespace sk
