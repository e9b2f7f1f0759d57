#include "common/JsonLevelSave.h"

#include "engine/core/Log.h"
#include "engine/records/StoredRecord.h"

#include <charconv>
#include <cmath>
#include <limits>

namespace sk {

std::string JsonLevelSave::toText() const {
    return JsonRecord::toText(*this);
}

bool JsonLevelSave::saveLevel(PrefStore& store, int32_t levelNumber_, const LevelSnapshotSource& level) {
    levelNumber = levelNumber_;
    // Truncated toward zero; a clock beyond 32 bits (or not a number) is clamped instead of undefined.
    const float t = level.snapshotPlayTime();
    if (!std::isfinite(t))
        gameTime = 0;
    else if (t >= float(std::numeric_limits<int32_t>::max()))
        gameTime = std::numeric_limits<int32_t>::max();
    else if (t <= float(std::numeric_limits<int32_t>::min()))
        gameTime = std::numeric_limits<int32_t>::min();
    else
        gameTime = int32_t(t);
    moneyTotal = level.snapshotMoney();
    camerePositionIndex = level.snapshotCameraIndex();
    currentPersonCount_FinishedToilet = level.snapshotServedCount();
    currentPersonCount_Total = level.snapshotTotalCount();
    toiletOpenType.clear();
    level.snapshotStallStates(toiletOpenType);
    waitPointOpenType.clear();
    level.snapshotSpotStates(waitPointOpenType);
    Log::write("Level Kaydedildi ");
    return saveJson(store, *this);
}

bool JsonLevelSave::saveJSON(PrefStore& store) const {
    return saveJson(store, *this);
}

namespace {

// The same compact text as the record layer writes (members in declaration order, integers in
// decimal), built in a buffer kept between writes: the snapshot is written at every payment.
class SnapshotText {
  public:
    explicit SnapshotText(std::string& out) : out_(out) { out_.assign(1, '{'); }
    void operator()(std::string_view name, int32_t value) {
        key(name);
        number(value);
    }
    void operator()(std::string_view name, const std::vector<int32_t>& values) {
        key(name);
        out_ += '[';
        for (size_t i = 0; i < values.size(); ++i) {
            if (i > 0)
                out_ += ',';
            number(values[i]);
        }
        out_ += ']';
    }
    void end() { out_ += '}'; }

  private:
    void key(std::string_view name) {
        if (out_.size() > 1)
            out_ += ',';
        out_ += '"';
        out_ += name;
        out_ += "\":";
    }
    void number(int32_t value) {
        char digits[16];
        const auto [end, error] = std::to_chars(digits, digits + sizeof digits, value);
        out_.append(digits, end);
    }
    std::string& out_;
};

} // namespace

bool JsonLevelSave::saveJson(PrefStore& store, const JsonLevelSave& record) {
    thread_local std::string text;
    SnapshotText writer(text);
    // fields() hands out its members for reading and writing alike; this writer only reads them.
    const_cast<JsonLevelSave&>(record).fields(writer);
    writer.end();
    return store.setString(storeKey, text);
}

bool JsonLevelSave::isSaveLevel(PrefStore& store) {
    JsonLevelSave record;
    return StoredRecord::load(store, storeKey, record) == StoredRecord::Status::Loaded;
}

JsonLevelSave JsonLevelSave::getJson(PrefStore& store) {
    JsonLevelSave record;
    if (StoredRecord::load(store, storeKey, record) != StoredRecord::Status::Loaded)
        return JsonLevelSave{};
    return record;
}

void JsonLevelSave::clearJSON(PrefStore& store) {
    store.deleteKey(storeKey);
}

} // namespace sk
