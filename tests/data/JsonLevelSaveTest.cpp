/*
 * Checks how a level snapshot is saved to a preference store under one key, recognised, read back
 * and deleted. Saving must give exact text, since a dedicated writer has to agree with the general
 * record layer. Reading is more lenient about member order, missing members and unknown ones. Text
 * that cannot be read is moved to a second key, so the level counts as not saved while the data is
 * kept.
 */
#include "common/JsonLevelSave.h"
#include "engine/core/Log.h"
#include "engine/core/ScopedLogCapture.h"
#include "engine/services/MemoryPrefStore.h"

#include <gtest/gtest.h>

#include <limits>

namespace sk {
namespace {

// Each number differs from the others and the two lists differ in length, so two members swapped
// in writing or reading would show. Changing a value here means changing the expected text below
// as well.
JsonLevelSave exampleSnapshot() {
    JsonLevelSave record;
    record.levelNumber = 3;
    record.gameTime = 125;
    record.toiletOpenType = {2, 2, 1, 0};
    record.waitPointOpenType = {2, 1, 0};
    record.moneyTotal = 340;
    record.camerePositionIndex = 1;
    record.currentPersonCount_FinishedToilet = 12;
    record.currentPersonCount_Total = 15;
    return record;
}

// Member order and the absence of spaces are part of the expectation, because the stored string is
// compared as a whole.
constexpr std::string_view exampleText =
    R"({"levelNumber":3,"gameTime":125,"toiletOpenType":[2,2,1,0],"waitPointOpenType":[2,1,0],)"
    R"("moneyTotal":340,"camerePositionIndex":1,"currentPersonCount_FinishedToilet":12,)"
    R"("currentPersonCount_Total":15})";

// The snapshot is written by a writer of its own (no record tree, a kept buffer): its text must be the
// record layer's, byte for byte, whatever the values.
TEST(JsonLevelSave, WrittenTextIsTheRecordLayersText) {
    JsonLevelSave extremes = exampleSnapshot();
    extremes.levelNumber = std::numeric_limits<int32_t>::max();
    // The lowest int32 has no positive counterpart in 32 bits, so a writer that simply negates the
    // value before printing digits would fail here.
    extremes.gameTime = std::numeric_limits<int32_t>::min();
    extremes.moneyTotal = -7;
    JsonLevelSave longer = exampleSnapshot();
    // Together with the empty record, these lists cover no entries, a single entry without a
    // comma, and a run longer than the example's.
    longer.toiletOpenType.assign(14, 2);
    longer.waitPointOpenType = {0};
    for (const JsonLevelSave& record : {JsonLevelSave{}, exampleSnapshot(), extremes, longer}) {
        // A fresh store for each record, so a save that wrote nothing could not pass on the text
        // of the one before.
        MemoryPrefStore store;
        ASSERT_TRUE(JsonLevelSave::saveJson(store, record));
        EXPECT_EQ(store.getString("lastLevel"), record.toText());
    }
}

TEST(JsonLevelSave, StoresTheExactTextUnderLastLevel) {
    MemoryPrefStore store;
    EXPECT_FALSE(JsonLevelSave::isSaveLevel(store));
    ASSERT_TRUE(JsonLevelSave::saveJson(store, exampleSnapshot()));
    EXPECT_EQ(store.getString("lastLevel"), exampleText);
    EXPECT_TRUE(JsonLevelSave::isSaveLevel(store));
    EXPECT_EQ(JsonLevelSave::getJson(store), exampleSnapshot());

    // A new record: zeros and empty lists.
    ASSERT_TRUE(JsonLevelSave{}.saveJSON(store));
    // This save went over the example's, so the comparison also shows that the old text is
    // replaced completely.
    EXPECT_EQ(
        store.getString("lastLevel"),
        R"({"levelNumber":0,"gameTime":0,"toiletOpenType":[],"waitPointOpenType":[],"moneyTotal":0,)"
        R"("camerePositionIndex":0,"currentPersonCount_FinishedToilet":0,"currentPersonCount_Total":0})");
}

// Members not in the text keep the values of a new record, and the unknown "extra" is skipped
// without making the snapshot count as damaged.
TEST(JsonLevelSave, ReadsMembersInAnyOrderAndLeavesMissingOnesNew) {
    MemoryPrefStore store;
    store.setString("lastLevel", R"({"moneyTotal":50,"toiletOpenType":[2,0],"levelNumber":4,"extra":true})");
    JsonLevelSave expected;
    expected.levelNumber = 4;
    expected.moneyTotal = 50;
    expected.toiletOpenType = {2, 0};
    EXPECT_TRUE(JsonLevelSave::isSaveLevel(store));
    EXPECT_EQ(JsonLevelSave::getJson(store), expected);
}

TEST(JsonLevelSave, ClearDeletesOnlyTheSnapshot) {
    MemoryPrefStore store;
    JsonLevelSave::saveJson(store, exampleSnapshot());
    store.setString("gameStr", "{}");
    JsonLevelSave::clearJSON(store);
    EXPECT_FALSE(JsonLevelSave::isSaveLevel(store));
    // With no snapshot stored, reading gives a new record instead of failing.
    EXPECT_EQ(JsonLevelSave::getJson(store), JsonLevelSave{});
    EXPECT_TRUE(store.hasKey("gameStr"));
    JsonLevelSave::clearJSON(store); // nothing left to delete: no harm
}

TEST(JsonLevelSave, ADamagedSnapshotMeansNoLevelToResumeAndIsKept) {
    const std::string damaged[] = {
        R"({"levelNumber":3,"gameTime":12)",
        R"({"levelNumber":3,"toiletOpenType":"2,2,1"})",
        R"({"levelNumber":3,"toiletOpenType":[2,null]})",
        "",
    };
    // Each text goes through the same path: the check answers no, the key is emptied out of the
    // store, and the unchanged text turns up under "lastLevel.damaged".
    for (const std::string& text : damaged) {
        SCOPED_TRACE(text);
        ScopedLogCapture log;
        MemoryPrefStore store;
        store.setString("lastLevel", text);
        EXPECT_FALSE(JsonLevelSave::isSaveLevel(store));
        EXPECT_FALSE(store.hasKey("lastLevel"));
        // The fallback value tells a missing key apart from a stored text.
        EXPECT_EQ(store.getString("lastLevel.damaged", "absent"), text);
        EXPECT_EQ(log.lines().size(), 1u);
        EXPECT_TRUE(log.contains("Damaged record \"lastLevel\""));
        // The next launch finds nothing to resume and logs nothing more.
        EXPECT_FALSE(JsonLevelSave::isSaveLevel(store));
        // The count stays at one because the first check already removed the key, leaving nothing
        // to report again.
        EXPECT_EQ(log.lines().size(), 1u);
    }
    MemoryPrefStore store;
    ScopedLogCapture log;
    // An integer under the key is a wrong kind of value, not bad text. Reading through getJson
    // sets it aside too, and it keeps its integer type.
    store.setInt("lastLevel", 3);
    EXPECT_EQ(JsonLevelSave::getJson(store), JsonLevelSave{});
    EXPECT_EQ(store.getInt("lastLevel.damaged"), 3);
}

} // namespace
} // namespace sk
