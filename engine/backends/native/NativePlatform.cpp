#include "engine/backends/native/NativePlatform.h"

#include "engine/backends/native/DataFolder.h"
#include "engine/backends/sqlite/SqlitePrefStore.h"
#include "engine/core/Log.h"
#include "engine/services/MemoryPrefStore.h"

#include <filesystem>

namespace sk {

std::unique_ptr<PrefStore> openPrefStoreIn(std::string_view dataDir, std::string& error) {
    const std::string folder = DataFolder::locate(dataDir);
    if (!DataFolder::create(folder, error)) {
        Log::write("Store: " + error);
        return nullptr;
    }
    return SqlitePrefStore::open((std::filesystem::path(folder) / DataFolder::storeFileName).string(), error);
}

std::unique_ptr<PrefStore> openDefaultPrefStore(std::string_view dataDir) {
    std::string error;
    if (auto store = openPrefStoreIn(dataDir, error))
        return store;
    Log::write("Store: settings and progress last only for this run (" + error + ")");
    return std::make_unique<MemoryPrefStore>();
}

} // namespace sk
