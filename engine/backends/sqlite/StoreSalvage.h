#pragma once
// Carries what can still be read of a damaged store file into a fresh store in its place, keeping the
// damaged file beside it: once per damage, as a later run on the same bytes makes no second copy.

#include "engine/services/MemoryPrefStore.h"

#include <memory>
#include <string>
#include <string_view>

namespace sk {

class StoreSalvage {
  public:
    struct Result {
        // Rows carried over (every row that could be read).
        size_t restored = 0;
        // True when the fresh store now stands at the path; false leaves the damaged file as it was.
        bool replaced = false;
        // The damaged file as kept ("" when no copy could be made).
        std::string copy;
        // What could be read, as a store for this run, for when the file could not be replaced.
        std::unique_ptr<MemoryPrefStore> readable = std::make_unique<MemoryPrefStore>();
    };

    // The store at `path` must not be open in this process. `damage` says what was found (logged).
    // Never replaces the file without a copy of it kept.
    static Result run(const std::string& path, std::string_view damage);
};

} // namespace sk
