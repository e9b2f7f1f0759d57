#pragma once
// A data folder of a test's own for runs of the game, with its store edited while no run is going.

#include "engine/services/PrefStore.h"
#include "tests/data/TempDir.h"

#include <functional>
#include <string>

namespace sk::test {

class PlayDataDir {
  public:
    // An empty folder, removed at the end.
    PlayDataDir();

    const std::string& path() const { return path_; }

    // A short first run (half a second, then quit, which must exit 0): it stores the player record and
    // level 1's snapshot, for the next run to find.
    void runBriefly() const;
    // `use` given the folder's store, to edit or read it; a store that cannot be opened fails the test.
    void withStore(const std::function<void(PrefStore&)>& use) const;
    // Both, for a next run that starts on edited data.
    void runBrieflyThenEdit(const std::function<void(PrefStore&)>& change) const;

  private:
    TempDir dir_;
    std::string path_;
};

} // namespace sk::test
