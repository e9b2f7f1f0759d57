#pragma once
// This machine's platform services: the store the game keeps its settings in.

#include "engine/services/PrefStore.h"

#include <memory>
#include <string>
#include <string_view>

namespace sk {

// The SQLite store in the data folder (`dataDir` when given, see DataFolder), folder created on demand.
// Null with `error` set when the folder or the file cannot be used; nothing is changed then.
std::unique_ptr<PrefStore> openPrefStoreIn(std::string_view dataDir, std::string& error);

// As above, but never null: when the lasting store cannot be opened, a store that lasts only for this
// run (logged), so the game still plays. A damaged file is left as it is for the player or support.
std::unique_ptr<PrefStore> openDefaultPrefStore(std::string_view dataDir = {});

} // namespace sk
