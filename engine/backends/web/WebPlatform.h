#pragma once
// The browser's platform services: the store the game keeps its settings in.

#include "engine/services/PrefStore.h"
#include "engine/services/StoreCondition.h"

#include <memory>
#include <string_view>

namespace sk {

// localStorage when the page may use it; otherwise (logged) a store that lasts only as long as the
// page, so the game still plays. Never null. A page has no data folder: `dataDir` is ignored (it is
// there so callers are written once for both platforms). The page shell locks the store for its tab
// before the program starts (shell.html); when another tab of the game holds it, the store is a copy
// of what localStorage holds that never writes back, said in the log and marked in `condition` (when
// given) as a copy; a page that may not use localStorage marks it as not saved.
std::unique_ptr<PrefStore> openDefaultPrefStore(std::string_view dataDir = {},
                                                const std::shared_ptr<StoreCondition>& condition = nullptr);

} // namespace sk
