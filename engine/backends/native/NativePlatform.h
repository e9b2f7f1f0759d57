#pragma once
// This machine's platform services: the store the game keeps its settings in.

#include "engine/services/PrefStore.h"

#include <memory>
#include <string>
#include <string_view>

namespace sk {

// The SQLite store in the data folder (`dataDir` when given, see DataFolder), folder created on demand,
// with the folder locked for as long as the store is open. Null with `error` set when the folder or the
// file cannot be used, or another running game holds the folder; nothing is changed then.
std::unique_ptr<PrefStore> openPrefStoreIn(std::string_view dataDir, std::string& error);

// As above, but never null: when the lasting store cannot be opened, a store that lasts only for this
// run (logged), so the game still plays. A damaged file is left as it is for the player or support.
// When another running game holds the folder, that store starts as a copy of what is stored there, and
// `playsOnCopy` (when given) is set.
std::unique_ptr<PrefStore> openDefaultPrefStore(std::string_view dataDir = {}, bool* playsOnCopy = nullptr);

} // namespace sk
