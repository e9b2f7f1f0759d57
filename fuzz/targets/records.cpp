// The record reader with the records the game stores (player, ad settings, level snapshot): one text
// is laid over each, as a damaged or edited store value would be.

#include "FuzzCheck.h"

#include "common/GameJson.h"
#include "common/GameJsonAds.h"
#include "common/JsonLevelSave.h"
#include "engine/core/Log.h"
#include "engine/records/JsonRecord.h"
#include "engine/records/StoredRecord.h"
#include "engine/services/MemoryPrefStore.h"

#include <cstddef>
#include <cstdint>
#include <string>

using namespace sk;
using fuzz::require;

namespace {

template <class R>
void readAs(const std::string& text, const R& start) {
    // A failed read leaves the record alone; a good one gives a record that survives its own text.
    R record = start;
    std::string error;
    const bool ok = JsonRecord::read(text, record, &error);
    require(ok == error.empty(), "a read fails exactly when it gives a reason");
    if (!ok) {
        require(record == start, "a failed read keeps the record");
    } else {
        const auto again = JsonRecord::parse<R>(JsonRecord::toText(record));
        require(again && *again == record, "a read record reads back from its own text");
    }

    // Under a store key: loaded as read, or set aside with its text intact and the key freed.
    MemoryPrefStore store;
    store.setString("record", text);
    R loaded = start;
    const auto status = StoredRecord::load(store, "record", loaded);
    if (ok) {
        require(status == StoredRecord::Status::Loaded && loaded == record, "a readable text loads");
    } else {
        require(status == StoredRecord::Status::Damaged, "an unreadable text is damaged");
        require(loaded == start, "a damaged text keeps the record");
        require(!store.hasKey("record"), "a damaged text leaves its key");
        require(store.getString("record.damaged") == text, "a damaged text is kept whole");
    }
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    Log::setConsole(false);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);

    GameJson player;
    player.userLocalID = "1700000000123456";
    player.levelNo = 4;
    player.isSound = true;
    readAs(text, player);

    GameJsonAds ads;
    ads.firstSetting();
    readAs(text, ads);
    const auto reply = GameJsonAds::fromText(text);
    const auto fresh = JsonRecord::parse<GameJsonAds>(text);
    require(reply.has_value() == fresh.has_value() && (!reply || *reply == *fresh),
            "a settings text reads over a fresh record");

    JsonLevelSave snapshot;
    snapshot.levelNumber = 3;
    snapshot.toiletOpenType = {1, 1, 0};
    readAs(text, snapshot);

    // The snapshot as the launch looks for it.
    MemoryPrefStore store;
    store.setString(JsonLevelSave::storeKey, text);
    const bool resumable = JsonLevelSave::isSaveLevel(store);
    require(resumable == JsonRecord::parse<JsonLevelSave>(text).has_value(),
            "a snapshot resumes when it reads");
    require(resumable == store.hasKey(JsonLevelSave::storeKey), "an unreadable snapshot is set aside");
    return 0;
}
