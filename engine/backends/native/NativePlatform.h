#pragma once
// This machine's platform services: the store the game keeps its settings in.

#include "engine/services/PrefStore.h"
#include "engine/services/StoreCondition.h"

#include <memory>
#include <string>
#include <string_view>

namespace sk {

// The SQLite store in the data folder (`dataDir` when given, see DataFolder), folder created on demand,
// with the folder locked for as long as the store is open. Null with `error` set when the folder or the
// file cannot be used, or another running game holds the folder; nothing is changed then. A damaged
// file is salvaged as below (a store for this run when the fresh file cannot be written).
std::unique_ptr<PrefStore> openPrefStoreIn(std::string_view dataDir, std::string& error);

// As above, but never null, and `condition` (when given) says what the player is to be told. A damaged
// file is salvaged: what can be read goes into a fresh store and the file is kept beside it (restored,
// or lost when nothing could be read). When the store cannot be opened or written (a read-only folder,
// a full disk, a file-size limit) or another running game holds the folder, a store that lasts only
// for this run (logged) starts as a copy of what can be read there (not saved, or a copy). A write
// that fails later marks the condition too.
std::unique_ptr<PrefStore> openDefaultPrefStore(std::string_view dataDir = {},
                                                const std::shared_ptr<StoreCondition>& condition = nullptr);

} // namespace sk
