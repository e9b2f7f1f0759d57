#pragma once
// What the player must be told about the lasting store this run: damage found and salvaged, progress
// that will not be kept. Filled when the store opens (by any program), updated by a write that fails
// during play, read by the game's notice and the play driver's state.

#include <cstdint>
#include <string>
#include <string_view>

namespace sk {

class StoreCondition {
  public:
    // In the order the state names them first: the first that applies is the status.
    enum class Status { Ok, Restored, Lost, NotSaved, Copy };

    // Damage found at start; `restored`: some of what was stored could be carried over.
    void markDamaged(bool restored);
    // The store cannot be written this run (read-only, full, a size limit): the game plays on a copy.
    void markNotSaved();
    // A write failed during play; the last good state stays on disk and the next write tries again.
    // Told once a run.
    void markWriteFailed();
    // Another game (another window, another tab) holds the store: this one plays on a copy.
    void markCopy();

    Status status() const;
    static std::string_view statusName(Status status);
    // The text of the latest change the player is to be told of; "" while there is none.
    const std::string& notice() const { return notice_; }
    // Goes up with each change the player is to be told of, so a notice can tell a new one from one shown.
    uint32_t changes() const { return changes_; }

  private:
    void tell(std::string_view text);

    bool restored_ = false;
    bool lost_ = false;
    bool notSaved_ = false;
    bool copy_ = false;
    bool writeFailed_ = false;
    std::string notice_;
    uint32_t changes_ = 0;
};

} // namespace sk
