/*
 * Copies the running level into a flat record and moves that record to and from one key of the
 * preference store through StoredRecord. Both save methods end in saveJson, while isSaveLevel and
 * getJson each load the stored text afresh. LevelControl asks the first and then calls the second
 * to resume.
 */
#include "flow/JsonLevelSave.h"

#include "engine/core/Log.h"
#include "engine/records/StoredRecord.h"
#include "fixtures/ToiletPC.h"
#include "fixtures/WaitPointPC.h"
#include "flow/LevelControl.h"
#include "level/LevelPC.h"

#include <cmath>
#include <limits>

namespace sk {

std::string JsonLevelSave::toText() const {
    return JsonRecord::toText(*this);
}

bool JsonLevelSave::saveLevel(PrefStore& store, const LevelControl& levelControl, const LevelPC& level) {
    levelNumber = levelControl.levelNumber;
    // Truncated toward zero; a clock beyond 32 bits (or not a number) is clamped instead of undefined.
    const float t = level.levelTotalTime;
    // Tested first because NaN fails both comparisons below and would reach the cast. Infinity
    // also gives 0, so only finite values are clamped; 75.9 becomes 75.
    if (!std::isfinite(t))
        gameTime = 0;
    else if (t >= float(std::numeric_limits<int32_t>::max()))
        gameTime = std::numeric_limits<int32_t>::max();
    else if (t <= float(std::numeric_limits<int32_t>::min()))
        gameTime = std::numeric_limits<int32_t>::min();
    else
        gameTime = int32_t(t);
    moneyTotal = level.moneyTotal;
    camerePositionIndex = level.currentCameraPositionIndex;
    currentPersonCount_FinishedToilet = level.currentPersonCount_FinishedToilet;
    currentPersonCount_Total = level.currentPersonCount_Total;
    // The same record is saved repeatedly during a level, so old entries must go before new ones
    // are appended.
    toiletOpenType.clear();
    for (const auto& toilet : level.toiletPCsList)
        toiletOpenType.push_back(toilet ? toilet->isOpenToilet : 0);
    waitPointOpenType.clear();
    for (const auto& spot : level.waitPointPCsList)
        waitPointOpenType.push_back(spot ? spot->isOpened : 0);
    Log::write("Level Kaydedildi ");
    return saveJson(store, *this);
}

bool JsonLevelSave::saveJSON(PrefStore& store) const {
    return saveJson(store, *this);
}

bool JsonLevelSave::saveJson(PrefStore& store, const JsonLevelSave& record) {
    return StoredRecord::save(store, storeKey, record);
}

bool JsonLevelSave::isSaveLevel(PrefStore& store) {
    JsonLevelSave record;
    // The loaded record is dropped here; only the status matters.
    return StoredRecord::load(store, storeKey, record) == StoredRecord::Status::Loaded;
}

JsonLevelSave JsonLevelSave::getJson(PrefStore& store) {
    JsonLevelSave record;
    if (StoredRecord::load(store, storeKey, record) != StoredRecord::Status::Loaded)
        return JsonLevelSave{};
    return record;
}

// LevelControl calls this only once the next level number is stored; clearing sooner could lose a
// finished level if that write failed.
void JsonLevelSave::clearJSON(PrefStore& store) {
    store.deleteKey(storeKey);
}

} // namespace sk
