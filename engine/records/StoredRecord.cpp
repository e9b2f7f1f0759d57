#include "engine/records/StoredRecord.h"

#include "engine/core/Log.h"

namespace sk {

std::string StoredRecord::setAside(PrefStore& store, std::string_view key, std::string_view reason) {
    // An earlier backup is somebody's evidence too: never overwrite one. Backup keys that cannot be
    // read count as taken; past a thousand of them the value stays where it is.
    std::string backup = std::string(key) + std::string(damagedSuffix);
    int n = 2;
    for (; store.hasKey(backup) && n <= 1000; ++n)
        backup = std::string(key) + std::string(damagedSuffix) + "." + std::to_string(n);
    const bool copied = n <= 1000 && store.copyKey(key, backup);
    if (!copied || !store.deleteKey(key)) {
        Log::warn("Damaged record \"" + std::string(key) + "\" (" + std::string(reason) +
                  ") could not be set aside; left in place");
        return copied ? backup : "";
    }
    Log::warn("Damaged record \"" + std::string(key) + "\" (" + std::string(reason) + ") kept as \"" +
              backup + "\"; starting afresh");
    return backup;
}

} // namespace sk
