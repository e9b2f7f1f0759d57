#include "engine/backends/native/NativePlatform.h"

#include "engine/backends/native/DataFolder.h"
#include "engine/backends/native/DataFolderLock.h"
#include "engine/backends/sqlite/SqlitePrefStore.h"
#include "engine/backends/sqlite/StoreSalvage.h"
#include "engine/core/Log.h"
#include "engine/services/MemoryPrefStore.h"

#include <filesystem>

namespace sk {

namespace {

std::string storeFile(const std::string& folder) {
    return (std::filesystem::path(folder) / DataFolder::storeFileName).string();
}

// The store in the data folder, locked, salvaged when damaged and checked for writing. Null with `error`
// set when it cannot be used; `inUse` when another game holds the folder. When damage left readable keys
// that could not be carried into a fresh file, a store for this run holding them.
std::unique_ptr<PrefStore> openLocked(std::string_view dataDir, std::string& error, bool& inUse,
                                      const std::shared_ptr<StoreCondition>& condition) {
    inUse = false;
    const std::string folder = DataFolder::locate(dataDir);
    if (!DataFolder::create(folder, error)) {
        Log::warn("Store: " + error);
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
        Log::warn("Store: " + error + "; going on without a lock on the data folder");
        break;
    }
    const std::string file = storeFile(folder);
    int code = 0;
    auto store = SqlitePrefStore::open(file, error, &code);
    // Damage is dealt with here, once, before the game reads anything: every row that can still be read
    // goes into a fresh file, so the game neither starts afresh nor keeps writing into a broken one.
    std::string damage;
    if (!store && SqlitePrefStore::isDamagedFile(code))
        damage = error;
    else if (store && !store->readsEveryRow(damage) && damage.empty())
        damage = "a row cannot be read";
    if (!damage.empty()) {
        store.reset();
        StoreSalvage::Result salvage = StoreSalvage::run(file, damage);
        if (condition)
            condition->markDamaged(salvage.restored > 0);
        if (!salvage.replaced) {
            if (condition)
                condition->markNotSaved();
            return std::move(salvage.readable);
        }
        store = SqlitePrefStore::open(file, error, &code);
    }
    // A store that cannot be written would fail every write of the run; the caller plays on a copy.
    std::string why;
    if (store && !store->canWrite(why)) {
        error = "cannot write " + file + ": " + why;
        store.reset();
    }
    if (!store)
        return nullptr;
    if (lock)
        store->holdWhileOpen(std::shared_ptr<const DataFolderLock>(std::move(lock)));
    store->reportWriteFailuresTo(condition);
    return store;
}

// What the store in `folder` holds, read without writing anything, in a store for this run.
std::unique_ptr<PrefStore> copyForThisRun(const std::string& folder) {
    std::string error;
    const auto stored = folder.empty() ? nullptr : SqlitePrefStore::openReadOnly(storeFile(folder), error);
    if (!stored)
        return std::make_unique<MemoryPrefStore>();
    return MemoryPrefStore::copyOf(*stored);
}

} // namespace

std::unique_ptr<PrefStore> openPrefStoreIn(std::string_view dataDir, std::string& error) {
    bool inUse = false;
    return openLocked(dataDir, error, inUse, nullptr);
}

std::unique_ptr<PrefStore> openDefaultPrefStore(std::string_view dataDir,
                                                const std::shared_ptr<StoreCondition>& condition) {
    std::string error;
    bool inUse = false;
    if (auto store = openLocked(dataDir, error, inUse, condition))
        return store;
    if (inUse) {
        // A second game on the folder plays on the player's progress as it stands, but keeps nothing:
        // writing the same store would lose the running game's updates, and refusing to start would
        // leave a player who merely opened the game twice with nothing to play.
        Log::warn("Store: " + error +
                  "; this one plays on a copy of the stored settings and progress that "
                  "lasts only for this run (close the other game to keep progress)");
        if (condition)
            condition->markCopy();
        return copyForThisRun(DataFolder::locate(dataDir));
    }
    // What is stored may still be readable (a read-only folder, a full disk): the game plays on that.
    Log::warn("Store: settings and progress last only for this run (" + error + ")");
    if (condition)
        condition->markNotSaved();
    return copyForThisRun(DataFolder::locate(dataDir));
}

} // namespace sk
