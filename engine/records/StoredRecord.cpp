#include "engine/records/StoredRecord.h"

#include "engine/core/Log.h"

namespace sk {

std::string StoredRecord::setAside(PrefStore& store, std::string_view key, std::string_view reason) {
    // An earlier backup is somebody's evidence too: never overwrite one.
    std::string backup = std::string(key) + std::string(damagedSuffix);
    for (int n = 2; store.hasKey(backup); ++n)
        backup = std::string(key) + std::string(damagedSuffix) + "." + std::to_string(n);
    const bool copied = store.isInt(key) ? store.setInt(backup, store.getInt(key))
                                         : store.setString(backup, store.getString(key));
    if (!copied || !store.deleteKey(key)) {
        Log::write("Damaged record \"" + std::string(key) + "\" (" + std::string(reason) +
                   ") could not be set aside; left in place");
        return copied ? backup : "";
    }
    Log::write("Damaged record \"" + std::string(key) + "\" (" + std::string(reason) + ") kept as \"" +
               backup + "\"; starting afresh");
    return backup;
}

} // namespace sk
