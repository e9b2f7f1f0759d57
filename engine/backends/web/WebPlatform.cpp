#include "engine/backends/web/WebPlatform.h"

#include "engine/backends/web/LocalStoragePrefStore.h"
#include "engine/core/Log.h"
#include "engine/services/MemoryPrefStore.h"

#include <emscripten/emscripten.h>

namespace sk {
namespace {

// What the page shell decided about the store's lock before it started the program
// (Module.skStoreLock): 0 this tab holds it, or no shell asked (a page of its own: the lasting store as
// before); 1 another tab holds it; 2 the browser cannot lock.
EM_JS(int, sk_store_lock_state, (), {
    var state = typeof Module != 'undefined' ? Module.skStoreLock : undefined;
    if (state == 'taken')
        return 1;
    if (state == 'none')
        return 2;
    return 0;
});

// What localStorage holds, read without writing anything, in a store for this tab only.
std::unique_ptr<PrefStore> copyForThisTab() {
    return MemoryPrefStore::copyOf(LocalStoragePrefStore());
}

} // namespace

std::unique_ptr<PrefStore> openDefaultPrefStore(std::string_view,
                                                const std::shared_ptr<StoreCondition>& condition) {
    if (!LocalStoragePrefStore::available()) {
        Log::warn(
            "Store: this page may not use localStorage; settings and progress last only until it closes");
        if (condition)
            condition->markNotSaved();
        return std::make_unique<MemoryPrefStore>();
    }
    switch (sk_store_lock_state()) {
    case 1:
        // As a second game on a desktop's data folder: the player's progress as it stands, kept
        // nowhere, so the first tab's later writes are never undone by this one's.
        Log::warn(
            "Store: another tab of this game holds the store; this one plays on a copy of the stored "
            "settings and progress that lasts only for this tab (close the other tab to keep progress)");
        if (condition)
            condition->markCopy();
        return copyForThisTab();
    case 2:
        Log::warn("Store: this browser cannot lock the store; going on without a lock (a second tab of the "
                  "game would write over this one's progress)");
        break;
    default:
        break;
    }
    return std::make_unique<LocalStoragePrefStore>();
}

} // namespace sk
