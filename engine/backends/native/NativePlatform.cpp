#include "engine/backends/native/NativePlatform.h"

#include "engine/backends/native/DataFolder.h"
#include "engine/backends/native/DataFolderLock.h"
#include "engine/backends/sqlite/SqlitePrefStore.h"
#include "engine/core/Log.h"
#include "engine/services/MemoryPrefStore.h"

#include <filesystem>

namespace sk {

namespace {

std::string storeFile(const std::string& folder) {
    return (std::filesystem::path(folder) / DataFolder::storeFileName).string();
}

std::unique_ptr<PrefStore> openLocked(std::string_view dataDir, std::string& error, bool& inUse) {
    inUse = false;
    const std::string folder = DataFolder::locate(dataDir);
    if (!DataFolder::create(folder, error)) {
        Log::write("Store: " + error);
        return nullptr;
    }
    std::unique_ptr<DataFolderLock> lock;
    switch (DataFolderLock::acquire(folder, lock, error)) {
    case DataFolderLock::Result::Held:
        break;
    case DataFolderLock::Result::InUse:
        inUse = true;
        return nullptr;
    case DataFolderLock::Result::Failed:
        // A folder on a file system without locks still keeps the player's progress; only two games
        // at once are no longer kept apart.
        Log::write("Store: " + error + "; going on without a lock on the data folder");
        break;
    }
    auto store = SqlitePrefStore::open(storeFile(folder), error);
    if (store && lock)
        store->holdWhileOpen(std::shared_ptr<const DataFolderLock>(std::move(lock)));
    return store;
}

// What the store in `folder` holds, read without writing anything, in a store for this run.
std::unique_ptr<PrefStore> copyForThisRun(const std::string& folder) {
    auto copy = std::make_unique<MemoryPrefStore>();
    std::string error;
    const auto stored = SqlitePrefStore::openReadOnly(storeFile(folder), error);
    if (!stored)
        return copy;
    for (const std::string& key : stored->keys()) {
        switch (stored->status(key)) {
        case PrefStore::ReadStatus::Int:
            copy->setInt(key, stored->getInt(key));
            break;
        case PrefStore::ReadStatus::String:
            copy->setString(key, stored->getString(key));
            break;
        case PrefStore::ReadStatus::Missing:
        case PrefStore::ReadStatus::Unreadable:
            break;
        }
    }
    return copy;
}

} // namespace

std::unique_ptr<PrefStore> openPrefStoreIn(std::string_view dataDir, std::string& error) {
    bool inUse = false;
    return openLocked(dataDir, error, inUse);
}

std::unique_ptr<PrefStore> openDefaultPrefStore(std::string_view dataDir, bool* playsOnCopy) {
    if (playsOnCopy)
        *playsOnCopy = false;
    std::string error;
    bool inUse = false;
    if (auto store = openLocked(dataDir, error, inUse))
        return store;
    if (inUse) {
        // A second game on the folder plays on the player's progress as it stands, but keeps nothing:
        // writing the same store would lose the running game's updates, and refusing to start would
        // leave a player who merely opened the game twice with nothing to play.
        Log::write("Store: " + error +
                   "; this one plays on a copy of the stored settings and progress that "
                   "lasts only for this run (close the other game to keep progress)");
        if (playsOnCopy)
            *playsOnCopy = true;
        return copyForThisRun(DataFolder::locate(dataDir));
    }
    Log::write("Store: settings and progress last only for this run (" + error + ")");
    return std::make_unique<MemoryPrefStore>();
}

} // namespace sk
