#pragma once
// The snapshot of the level in progress, kept under "lastLevel" so an interrupted level resumes.

#include "engine/services/PrefStore.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace sk {

// What a snapshot is filled from: the live level's counters and the open state of its stalls and spots.
// The live level implements it, so the record needs nothing of the level's own classes.
class LevelSnapshotSource {
  public:
    virtual ~LevelSnapshotSource() = default;
    virtual float snapshotPlayTime() const = 0;
    virtual int32_t snapshotMoney() const = 0;
    virtual int32_t snapshotCameraIndex() const = 0;
    virtual int32_t snapshotServedCount() const = 0;
    virtual int32_t snapshotTotalCount() const = 0;
    // The open state (0, 1, 2) of each stall, then of each spot, in list order; 0 for one that is gone.
    virtual void snapshotStallStates(std::vector<int32_t>& out) const = 0;
    virtual void snapshotSpotStates(std::vector<int32_t>& out) const = 0;

  protected:
    LevelSnapshotSource() = default;
    LevelSnapshotSource(const LevelSnapshotSource&) = default;
    LevelSnapshotSource& operator=(const LevelSnapshotSource&) = default;
};

class JsonLevelSave {
  public:
    static constexpr std::string_view storeKey = "lastLevel";

    // A new record: every integer 0, no lists.
    int32_t levelNumber = 0;
    int32_t gameTime = 0;
    std::vector<int32_t> toiletOpenType;
    std::vector<int32_t> waitPointOpenType;
    int32_t moneyTotal = 0;
    int32_t camerePositionIndex = 0;
    int32_t currentPersonCount_FinishedToilet = 0;
    int32_t currentPersonCount_Total = 0;

    // The members of the stored text, in this order.
    template <class V>
    void fields(V& v) {
        v("levelNumber", levelNumber);
        v("gameTime", gameTime);
        v("toiletOpenType", toiletOpenType);
        v("waitPointOpenType", waitPointOpenType);
        v("moneyTotal", moneyTotal);
        v("camerePositionIndex", camerePositionIndex);
        v("currentPersonCount_FinishedToilet", currentPersonCount_FinishedToilet);
        v("currentPersonCount_Total", currentPersonCount_Total);
    }

    // The compact JSON text stored under "lastLevel".
    std::string toText() const;

    // Fills this record from the game controller's level number and the live level, logs, and writes it.
    bool saveLevel(PrefStore& store, int32_t levelNumber_, const LevelSnapshotSource& level);
    // Writes this record.
    // Nothing in the game calls it.
    bool saveJSON(PrefStore& store) const;
    // Stores the record's text under "lastLevel". False when the store could not write.
    static bool saveJson(PrefStore& store, const JsonLevelSave& record);
    // Whether a level can be resumed: "lastLevel" exists and reads as a snapshot. A snapshot that
    // cannot be read is set aside under a backup key (logged) and counts as none, so the launch plays
    // the player record's level instead of failing on it every time.
    static bool isSaveLevel(PrefStore& store);
    // A new record with the stored text laid over it; a new empty record when there is none or it
    // cannot be read (set aside as above).
    static JsonLevelSave getJson(PrefStore& store);
    // Deletes "lastLevel".
    static void clearJSON(PrefStore& store);

    bool operator==(const JsonLevelSave&) const = default;
};

} // namespace sk
