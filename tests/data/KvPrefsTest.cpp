/*
 * Replays game launches against an in-memory store to check how KvPrefs loads, counts, migrates,
 * repairs and erases its player and ad records. A Startup builds a World and runs firstSetting on
 * a store the test owns, so a second Startup on the same store acts as the next launch. The tests
 * compare the raw text under a key, the record storedPlayer parses from it, and the record held in
 * memory. Where a later run has to see an edit to the in-memory records, the test calls
 * setGameJson before the first run ends.
 */
#include "services/KvPrefs.h"
#include "common/JsonLevelSave.h"
#include "engine/core/Log.h"
#include "engine/core/ScopedLogCapture.h"
#include "engine/core/World.h"
#include "engine/records/JsonRecord.h"
#include "engine/services/MemoryPrefStore.h"

#include <gtest/gtest.h>

#include <limits>
#include <regex>

namespace sk {
namespace {

using namespace std::string_literals;

// The ad record as a first run has to store it. It is compared as exact text, so the order of the
// keys and the lack of spaces count as much as the values.
constexpr std::string_view defaultAdsText =
    R"({"settingNumber":10,"reklamOyunSonuCikmaYuzdesi":100,"isPublishertatics":1,)"
    R"("reklamKacSaniyedeBirCiksin":0,"isRewardedVideo":0,"isInternetOlmadanOyunAcilmasin":0})";

// One start-up of the game: a root node with KvPrefs, on a store that outlives the run.
struct Startup {
    World world;
    // Members initialise in the order they are declared and this initialiser calls into world, so
    // world has to stay above prefs. The reference leads into world and must not be used after the
    // Startup is gone.
    KvPrefs& prefs = world.createNode("root").addComponent<KvPrefs>();

    // Does the whole launch in the constructor. The seed and the date source are set first so that
    // both are in place when firstSetting builds or updates the records. The store is only
    // referenced and must outlive the run.
    Startup(PrefStore& store, int32_t version, std::string today, bool isPrefs_NotDelete = true,
            bool isRealGame = true) {
        // Each launch of the game seeds its random source afresh.
        static uint64_t launches = 0;
        // The counter is static, so it runs on across all tests in the process and no two launches
        // are given the same seed.
        world.random().setSeed(++launches);
        // Captured by value, because the parameter is gone once the constructor returns while
        // prefs still holds the source.
        prefs.setDateSource([today] { return today; });
        prefs.firstSetting(store, version, isPrefs_NotDelete, isRealGame);
    }
};

// Reads back what was really stored, so a test can tell it apart from the record in memory. A text
// that does not parse marks the test as failed but lets it go on with a default GameJson;
// ASSERT_TRUE cannot be used in a function that returns a value.
GameJson storedPlayer(const PrefStore& store) {
    auto record = JsonRecord::parse<GameJson>(store.getString("gameStr"));
    EXPECT_TRUE(record) << store.getString("gameStr");
    return record.value_or(GameJson{});
}

TEST(KvPrefs, FirstRunStoresFreshRecords) {
    ScopedLogCapture log;
    MemoryPrefStore store;
    Startup run(store, 3, "05.03.2024");

    // The kind matters as well as the value: the flag has to be an integer, not the string "1".
    EXPECT_TRUE(store.isInt("isMyPrefs"));
    EXPECT_EQ(store.getInt("isMyPrefs"), 1);
    EXPECT_EQ(store.getString("gameStrAds"), defaultAdsText);
    EXPECT_EQ(run.prefs.gameJsonAds.toText(), defaultAdsText);

    // The id is new each time; everything else is fixed, in this order.
    const std::string text = store.getString("gameStr");
    // The match keeps iterators into text, so text must stay alive and unchanged until id[1] has
    // been used.
    std::smatch id;
    ASSERT_TRUE(std::regex_search(text, id, std::regex(R"re("userLocalID":"([0-9]{12,})")re"))) << text;
    // Compares the whole text with the id put back in place, so a renamed, added or reordered
    // field fails here even if the record would still parse.
    EXPECT_EQ(text,
              R"({"version":3,"firstVersion":3,"userLocalID":")" + id[1].str() +
                  R"(","isOpeningGameCount":1,"isOpeningGameDayCount":1,"lastOpenDate":"05.03.2024",)"
                  R"("gamePlayingCount":0,"goldChain":0,"isSound":true,"isMusic":true,"isVibration":true,)"
                  R"("levelNo":1,"bestScore":0})");
    EXPECT_EQ(storedPlayer(store), run.prefs.gameJson);
    EXPECT_TRUE(log.contains("dt:05.03.2024"));
}

// The steps share one store, so each row builds on the row before. In the third, "06.03.2024"
// differs from the stored "05.03.2024": openings go from 2 to 3 and days from 1 to 2. Dates are
// compared only as texts, never as earlier or later.
TEST(KvPrefs, LaterRunsCountOpeningsAndDays) {
    MemoryPrefStore store;
    struct Step {
        std::string today;
        int32_t openings;
        int32_t days;
    };
    const Step steps[] = {
        {"05.03.2024", 1, 1}, {"05.03.2024", 2, 1}, // same day
        {"06.03.2024", 3, 2},                       // next day
        {"06.03.2024", 4, 2}, {"3/6/2024", 5, 3},   // the device's date form changed: counts as a new day
        {"05.03.2024", 6, 4},                       // the clock went back: still a different text
    };
    std::string firstId;
    for (const Step& step : steps) {
        Startup run(store, 3, step.today);
        const GameJson stored = storedPlayer(store);
        EXPECT_EQ(stored.isOpeningGameCount, step.openings) << step.today;
        EXPECT_EQ(stored.isOpeningGameDayCount, step.days) << step.today;
        EXPECT_EQ(stored.lastOpenDate, step.today);
        EXPECT_EQ(stored, run.prefs.gameJson);
        if (firstId.empty())
            firstId = stored.userLocalID;
        // The id belongs to the player, not to the launch: the one made in the first step has to
        // stay through the later ones.
        EXPECT_EQ(stored.userLocalID, firstId);
    }
}

TEST(KvPrefs, ProgressAndRemoteSettingsSurviveARestart) {
    MemoryPrefStore store;
    {
        Startup run(store, 3, "05.03.2024");
        run.prefs.gameJson.levelNo = 4;
        run.prefs.gameJsonAds.settingNumber = 12;
        run.prefs.gameJsonAds.isRewardedVideo = 1;
        // One call has to store both records, since the second run expects the new level as well
        // as the new ad settings.
        ASSERT_TRUE(run.prefs.setGameJson());
    }
    Startup run(store, 3, "05.03.2024");
    EXPECT_EQ(run.prefs.gameJson.levelNo, 4);
    EXPECT_EQ(run.prefs.gameJsonAds.settingNumber, 12);
    EXPECT_EQ(run.prefs.gameJsonAds.isRewardedVideo, 1);
    // This field was not edited and still has its first-run value, so the ad record is stored
    // whole.
    EXPECT_EQ(run.prefs.gameJsonAds.reklamOyunSonuCikmaYuzdesi, 100);
}

// A migration resets progress, options and the ad record, but keeps the user id, firstVersion and
// the count of openings. Without one, the record stays as it was, except that the opening is
// counted.
TEST(KvPrefs, ANewerVersionMigratesThePlayerRecord) {
    struct Case {
        int32_t stored;
        int32_t running;
        bool migrates;
    };
    // The pair 3 and 10 would catch versions compared as text, where "10" sorts before "3". With 5
    // and 4 an older program meets a newer record, which has to keep its level and its version 5.
    const Case cases[] = {{3, 4, true}, {3, 10, true}, {4, 4, false}, {5, 4, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.stored) + " -> " + std::to_string(c.running));
        MemoryPrefStore store;
        GameJson before;
        {
            Startup run(store, c.stored, "05.03.2024");
            run.prefs.gameJson.levelNo = 6;
            run.prefs.gameJson.bestScore = 900;
            run.prefs.gameJson.isSound = false;
            run.prefs.gameJsonAds.settingNumber = 12;
            run.prefs.setGameJson();
            before = run.prefs.gameJson;
        }
        Startup run(store, c.running, "05.03.2024");
        const GameJson after = storedPlayer(store);
        EXPECT_EQ(after, run.prefs.gameJson);
        EXPECT_EQ(after.firstVersion, c.stored);
        EXPECT_EQ(after.userLocalID, before.userLocalID);
        // One opening from each Startup, so the count carries on through a migration too.
        EXPECT_EQ(after.isOpeningGameCount, 2);
        EXPECT_EQ(store.getInt("isMyPrefs"), 1);
        if (c.migrates) {
            EXPECT_EQ(after.version, c.running);
            EXPECT_EQ(after.levelNo, 1);
            EXPECT_EQ(after.bestScore, 0);
            EXPECT_TRUE(after.isSound);
            // Day counting starts again, and the upgrade day counts as a new day.
            EXPECT_EQ(after.isOpeningGameDayCount, 1);
            EXPECT_EQ(store.getString("gameStrAds"), defaultAdsText);
        } else {
            EXPECT_EQ(after.version, c.stored);
            EXPECT_EQ(after.levelNo, 6);
            EXPECT_EQ(after.bestScore, 900);
            // Both runs use the same date, so no day is added.
            EXPECT_EQ(after.isOpeningGameDayCount, 1);
            EXPECT_EQ(run.prefs.gameJsonAds.settingNumber, 12);
        }
    }
}

// Two keys that a first run does not write are added by hand. With isPrefs_NotDelete false they
// have to vanish with the old records, leaving just the three keys a first run creates.
TEST(KvPrefs, TheDeleteSwitchStartsFromAnEmptyStore) {
    MemoryPrefStore store;
    {
        Startup run(store, 3, "05.03.2024");
        run.prefs.gameJson.levelNo = 5;
        run.prefs.setGameJson();
    }
    store.setString("lastLevel", R"({"levelNumber":5})");
    store.setInt("kv_rateus", 1);

    Startup run(store, 3, "05.03.2024", /*isPrefs_NotDelete=*/false);
    EXPECT_EQ(run.prefs.gameJson.levelNo, 1);
    EXPECT_EQ(run.prefs.gameJson.isOpeningGameCount, 1);
    EXPECT_EQ(store.keys(), (std::vector<std::string>{"gameStr", "gameStrAds", "isMyPrefs"}));
}

// Each case plays a sound first run, spoils one record and starts again on the next day. The
// spoiled value has to move to a backup key with its kind kept, while the other record goes on in
// use.
TEST(KvPrefs, DamagedRecordsAreKeptAsideAndReplacedByFirstRunRecords) {
    struct Case {
        const char* name;
        std::string damagedKey;
        std::string text; // empty: an integer under the key
    };
    // The row with the NUL needs its s suffix. Converted from a plain literal, the string would
    // end at the NUL and hold {"version":3,"levelNo":7}, which is a sound record.
    const Case cases[] = {
        {"player record not JSON", "gameStr", "{\"version\":3,\"levelNo\":"},
        {"player record an array", "gameStr", "[3,1]"},
        {"player record wrong kind", "gameStr", R"({"version":3,"levelNo":"4"})"},
        {"player record an integer", "gameStr", ""},
        // Read only up to the NUL, the text would pass for a sound record.
        {"player record with a NUL byte", "gameStr", "{\"version\":3,\"levelNo\":7}\0{\"levelNo\":"s},
        {"ad record not JSON", "gameStrAds", "settingNumber=12"},
        {"ad record wrong kind", "gameStrAds", R"({"settingNumber":12.5})"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ScopedLogCapture log;
        MemoryPrefStore store;
        GameJson before;
        {
            Startup run(store, 3, "05.03.2024");
            run.prefs.gameJson.levelNo = 7;
            run.prefs.gameJsonAds.settingNumber = 12;
            run.prefs.setGameJson();
            before = run.prefs.gameJson;
        }
        if (c.text.empty())
            store.setInt(c.damagedKey, 99);
        else
            store.setString(c.damagedKey, c.text);

        Startup run(store, 3, "06.03.2024");
        const std::string backup = c.damagedKey + ".damaged";
        if (c.text.empty())
            EXPECT_EQ(store.getInt(backup), 99);
        else
            EXPECT_EQ(store.getString(backup), c.text);
        EXPECT_TRUE(log.contains("Damaged record \"" + c.damagedKey + "\""));

        const GameJson player = storedPlayer(store);
        EXPECT_EQ(player, run.prefs.gameJson);
        // A damaged player record means a new player: level 1, first opening, another id. A
        // damaged ad record leaves the player at level 7, with this start as the second opening.
        if (c.damagedKey == "gameStr") {
            EXPECT_EQ(player.levelNo, 1);
            EXPECT_EQ(player.isOpeningGameCount, 1);
            EXPECT_NE(player.userLocalID, before.userLocalID);
            EXPECT_EQ(run.prefs.gameJsonAds.settingNumber, 12) << "the sound ad record stays";
        } else {
            EXPECT_EQ(player.levelNo, 7) << "the sound player record stays";
            EXPECT_EQ(player.isOpeningGameCount, 2);
            EXPECT_EQ(store.getString("gameStrAds"), defaultAdsText);
        }
    }
}

// Backups are numbered when the name is taken: the first goes to "gameStr.damaged", the next to
// "gameStr.damaged.2". Each Startup has its own braces so that it has ended before the text is
// spoiled again.
TEST(KvPrefs, ASecondDamageDoesNotOverwriteTheFirstBackup) {
    ScopedLogCapture log;
    MemoryPrefStore store;
    { Startup run(store, 3, "05.03.2024"); }
    store.setString("gameStr", "first damage");
    { Startup run(store, 3, "05.03.2024"); }
    store.setString("gameStr", "second damage");
    { Startup run(store, 3, "05.03.2024"); }
    EXPECT_EQ(store.getString("gameStr.damaged"), "first damage");
    EXPECT_EQ(store.getString("gameStr.damaged.2"), "second damage");
    EXPECT_EQ(storedPlayer(store).levelNo, 1);
}

TEST(KvPrefs, AMissingPlayerRecordStartsANewOne) {
    ScopedLogCapture log;
    MemoryPrefStore store;
    // The flag says that an earlier run took place, yet there is no record to load.
    store.setInt("isMyPrefs", 1);
    Startup run(store, 3, "05.03.2024");
    EXPECT_TRUE(log.contains("no player record under \"gameStr\""));
    EXPECT_EQ(storedPlayer(store).version, 3);
    EXPECT_EQ(storedPlayer(store).levelNo, 1);
    EXPECT_EQ(store.getString("gameStrAds"), defaultAdsText);
}

// The reverse of the test before: a record is there but the flag is not. The missing flag decides,
// so play starts at level 1 and not 6, and even this well-formed text is moved aside before the
// new record is written.
TEST(KvPrefs, APlayerRecordWithoutTheFlagIsKeptAsideByAFirstRun) {
    ScopedLogCapture log;
    MemoryPrefStore store;
    const std::string old = R"({"version":3,"userLocalID":"1700000000123456","levelNo":6})";
    store.setString("gameStr", old);
    Startup run(store, 3, "05.03.2024");
    EXPECT_EQ(run.prefs.gameJson.levelNo, 1) << "still a first run";
    EXPECT_EQ(store.getString("gameStr.damaged"), old) << "but the record it found is not overwritten";
    EXPECT_TRUE(log.contains("Damaged record \"gameStr\""));
}

// The record is edited through JsonRecord so that it stays well formed, and the date changes so
// that both counters are due to go up. Adding 1 to 2147483647 would overflow int32_t, which is
// undefined for signed numbers.
TEST(KvPrefs, CountersStopAtTheTopInsteadOfWrapping) {
    MemoryPrefStore store;
    { Startup run(store, 3, "05.03.2024"); }
    GameJson edited = storedPlayer(store);
    edited.isOpeningGameCount = std::numeric_limits<int32_t>::max();
    edited.isOpeningGameDayCount = std::numeric_limits<int32_t>::max();
    store.setString("gameStr", JsonRecord::toText(edited));
    Startup run(store, 3, "06.03.2024");
    EXPECT_EQ(run.prefs.gameJson.isOpeningGameCount, std::numeric_limits<int32_t>::max());
    EXPECT_EQ(run.prefs.gameJson.isOpeningGameDayCount, std::numeric_limits<int32_t>::max());
}

TEST(KvPrefs, TheResetKeyErasesEverythingOnlyInDevelopmentBuilds) {
    for (const bool isRealGame : {false, true}) {
        SCOPED_TRACE(isRealGame ? "release" : "development");
        ScopedLogCapture log;
        MemoryPrefStore store;
        Startup run(store, 3, "05.03.2024", true, isRealGame);
        run.prefs.gameJson.levelNo = 3;
        run.prefs.setGameJson();
        store.setString("lastLevel", R"({"levelNumber":3})");
        store.setInt("kv_rateus", 1);

        run.world.input().tapKey(Key::O);
        // The tap is only queued input until the world advances, so the store is looked at after
        // this step.
        run.world.advance(0.1);
        // Three keys from the first run and the two set by hand above.
        EXPECT_EQ(store.keys().size(), 5u) << "another key does nothing";

        run.world.input().tapKey(Key::P);
        run.world.advance(0.1);
        if (isRealGame) {
            EXPECT_EQ(store.keys().size(), 5u);
            continue;
        }
        EXPECT_TRUE(store.keys().empty());
        // The records in memory stay, and the next write stores them afresh.
        EXPECT_EQ(run.prefs.gameJson.levelNo, 3);
        run.prefs.setGameJson();
        EXPECT_EQ(storedPlayer(store).levelNo, 3);
        // Writing again brings back the records but not the saved level that was erased with them.
        EXPECT_FALSE(JsonLevelSave::isSaveLevel(store));
    }
}

// Day first, then month, both padded to two digits: (2024, 3, 5) gives "05.03.2024".
// localDateToday depends on the clock, so only its shape is checked.
TEST(KvPrefs, TheShortDateIsOneFixedForm) {
    EXPECT_EQ(KvPrefs::shortDate(2024, 3, 5), "05.03.2024");
    EXPECT_EQ(KvPrefs::shortDate(1999, 12, 31), "31.12.1999");
    EXPECT_TRUE(std::regex_match(KvPrefs::localDateToday(), std::regex(R"(\d\d\.\d\d\.\d{4})")));
}

// A field that a reply leaves out becomes 0, not its first-run default: {"settingNumber":11} gives
// 11 and five zeros. Keys the record does not know, such as serverTime, are passed over.
TEST(GameJsonAds, ARemoteReplyReadsOverZeros) {
    struct Case {
        std::string reply;
        GameJsonAds expected;
    };
    // The expected values stand in member order, not in the order of the reply: in the second row
    // isRewardedVideo comes first in the text but fifth in the list.
    const Case cases[] = {
        {R"({"settingNumber":11})", {11, 0, 0, 0, 0, 0}},
        {R"({"isRewardedVideo":1,"settingNumber":20,"serverTime":"12:00","isPublishertatics":0})",
         {20, 0, 0, 0, 1, 0}},
        {std::string(defaultAdsText), {10, 100, 1, 0, 0, 0}},
    };
    for (const Case& c : cases) {
        const auto read = GameJsonAds::fromText(c.reply);
        ASSERT_TRUE(read) << c.reply;
        EXPECT_EQ(*read, c.expected) << c.reply;
    }
    std::string error;
    EXPECT_FALSE(GameJsonAds::fromText("<html>502 Bad Gateway</html>", &error));
    EXPECT_FALSE(error.empty());
    // A number in quotes is refused, not converted.
    EXPECT_FALSE(GameJsonAds::fromText(R"({"settingNumber":"11"})", &error));
}

} // namespace
} // namespace sk
