/*
 * Asks the browser on each call whether localStorage can be reached, and logs before falling back
 * to memory, so the loss of persistence leaves a trace.
 */
#include "engine/backends/web/WebPlatform.h"

#include "engine/backends/web/LocalStoragePrefStore.h"
#include "engine/core/Log.h"
#include "engine/services/MemoryPrefStore.h"

namespace sk {

std::unique_ptr<PrefStore> openDefaultPrefStore(std::string_view) {
    if (LocalStoragePrefStore::available())
        return std::make_unique<LocalStoragePrefStore>();
    Log::write("Store: this page may not use localStorage; settings and progress last only until it closes");
    return std::make_unique<MemoryPrefStore>();
}

} // namespace sk
