// Start-up on a store that holds something it cannot give back: a row whose value does not match its
// kind, or a page that cannot be read. None of these may pass for a first run.

#include "engine/backends/sqlite/SqlitePrefStore.h"
#include "engine/core/ScopedLogCapture.h"
#include "engine/core/World.h"
#include "engine/records/JsonRecord.h"
#include "services/KvPrefs.h"
#include "tests/data/StoreFile.h"
#include "tests/data/TempDir.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>

namespace sk {
namespace {

using test::StoreFile;
using test::TempDir;
using ReadStatus = PrefStore::ReadStatus;

// EXPECT and not ASSERT, because ASSERT cannot be used in a function that returns a value.
std::unique_ptr<SqlitePrefStore> openStore(const std::string& file) {
    std::string error;
    auto store = SqlitePrefStore::open(file, error);
    EXPECT_TRUE(store) << error;
    return store;
}

// One start-up of the game on `store`, as the game makes it.
GameJson startUp(PrefStore& store, const std::string& today) {
    // Each call builds a new World, so nothing but the store carries over from one start-up to the
    // next. The record is returned by value and outlives that world.
    World world;
    auto& prefs = world.createNode("root").addComponent<KvPrefs>();
    prefs.setDateSource([today] { return today; });
    prefs.firstSetting(store, 3, true, true);
    return prefs.gameJson;
}

// A store after one played start-up: the player at level 7, and enough other keys between "gameStr"
// and "isMyPrefs" that the two lie on different pages.
struct PlayedStore {
    // Members are built in this order: the file name needs the folder, and raw needs the file
    // name. Reordering them would read a member before it is built.
    TempDir dir;
    std::string file = dir.file("prefs.db");
    StoreFile raw{file};
    GameJson player;

    // The store is local to the constructor and closed when it ends, which damagePageHolding
    // needs. The member player keeps what was written, as the yardstick for later checks.
    PlayedStore() {
        auto store = openStore(file);
        player = startUp(*store, "05.03.2024");
        player.levelNo = 7;
        store->setString("gameStr", JsonRecord::toText(player));
        // Rows 100 to 139 sort between the two keys, and their 12000 characters fill more than two
        // pages of 4096 bytes.
        for (int i = 0; i < 40; ++i)
            store->setString("h.filler." + std::to_string(100 + i), std::string(300, char('a' + i % 26)));
    }
};

// Rows are put in place through a connection of their own while the store stays open, so each
// answer must come from the file's present row and not from an earlier case.
TEST(StoreDamage, TheStoreTellsMissingFromUnreadable) {
    struct Case {
        const char* kind;
        const char* value; // SQL
        ReadStatus expected;
    };
    // Kind and value are pasted into the INSERT as they stand. 4294967297 is 2^32 + 1 and would
    // become 1 if cut to 32 bits, so it has to be unreadable rather than a wrong number.
    const Case cases[] = {
        {"int", "1", ReadStatus::Int},
        {"string", "'x'", ReadStatus::String},
        {"int", "'1'", ReadStatus::Unreadable},
        {"int", "x'01'", ReadStatus::Unreadable},
        {"int", "4294967297", ReadStatus::Unreadable},
        {"string", "5", ReadStatus::Unreadable},
        {"string", "x'7b7d00ff'", ReadStatus::Unreadable},
        {"real", "1.5", ReadStatus::Unreadable},
    };
    ScopedLogCapture log;
    TempDir dir;
    const std::string file = dir.file("prefs.db");
    auto store = openStore(file);
    const StoreFile raw(file);
    EXPECT_EQ(store->status("k"), ReadStatus::Missing);
    EXPECT_FALSE(store->hasKey("k"));
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.kind) + " " + c.value);
        ASSERT_EQ(raw.exec(std::string("PRAGMA ignore_check_constraints=1; DELETE FROM prefs;"
                                       " INSERT INTO prefs VALUES ('k', '") +
                           c.kind + "', " + c.value + ")"),
                  "");
        std::string why;
        EXPECT_EQ(store->status("k", &why), c.expected);
        EXPECT_TRUE(store->hasKey("k")) << "a key that cannot be read is still there";
        EXPECT_EQ(store->isInt("k"), c.expected == ReadStatus::Int);
        // The rest concerns unreadable rows: a reason is given, both getters fall back to the
        // caller's default, and the row can still be copied.
        if (c.expected != ReadStatus::Unreadable)
            continue;
        EXPECT_FALSE(why.empty());
        EXPECT_EQ(store->getString("k", "default"), "default");
        EXPECT_EQ(store->getInt("k", -3), -3);
        // The copy is of the stored value, whatever it holds.
        ASSERT_TRUE(store->copyKey("k", "k.copy"));
        // quote() writes the value as an SQL literal, so the type is compared too: the text '1'
        // and the number 1 differ. It also shows a blob in full where plain text would end at a
        // zero byte.
        EXPECT_EQ(raw.query("SELECT quote(value) FROM prefs WHERE key = 'k.copy'"),
                  raw.query("SELECT quote(value) FROM prefs WHERE key = 'k'"));
    }
    // Copying a missing key must fail and leave no row behind.
    EXPECT_FALSE(store->copyKey("never-written", "copy"));
    EXPECT_FALSE(store->hasKey("copy"));
}

// Each case damages only the flag, runs one start-up on the next day and then reopens the store,
// so both the record in memory and the one on disk are checked.
TEST(StoreDamage, ADamagedFlagKeepsThePlayerRecord) {
    struct Case {
        const char* name;
        std::string damage; // SQL; empty: the flag's page is made unreadable
    };
    const Case cases[] = {
        {"text in an integer row", "UPDATE prefs SET value = '1' WHERE key = 'isMyPrefs'"},
        {"a blob", "UPDATE prefs SET value = x'01' WHERE key = 'isMyPrefs'"},
        {"beyond 32 bits", "UPDATE prefs SET value = 4294967297 WHERE key = 'isMyPrefs'"},
        {"an unknown kind",
         "PRAGMA ignore_check_constraints=1; UPDATE prefs SET kind = 'bool' WHERE key = 'isMyPrefs'"},
        {"an unreadable page", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ScopedLogCapture log;
        PlayedStore played;
        // Taken before the damage, with the kind included, to compare with the row the start-up
        // writes afresh.
        const std::string before =
            played.raw.query("SELECT kind || ':' || quote(value) FROM prefs WHERE key = 'isMyPrefs'");
        if (c.damage.empty())
            ASSERT_TRUE(played.raw.damagePageHolding("isMyPrefs"));
        else
            ASSERT_EQ(played.raw.exec(c.damage), "");
        // Taken after the damage and used only in the SQL cases, where this very value must turn
        // up under "isMyPrefs.damaged".
        const std::string damaged =
            played.raw.query("SELECT quote(value) FROM prefs WHERE key = 'isMyPrefs'");

        GameJson player;
        {
            // The inner scope closes this store, so the checks after it read what reached the
            // file.
            auto store = openStore(played.file);
            player = startUp(*store, "06.03.2024");
        }
        EXPECT_EQ(player.userLocalID, played.player.userLocalID);
        EXPECT_EQ(player.levelNo, 7);
        // The record was made in one start-up and this is its second; starting afresh would lose
        // the count along with the level.
        EXPECT_EQ(player.isOpeningGameCount, 2);
        EXPECT_TRUE(log.contains("\"isMyPrefs\"")) << "the damage is logged";

        auto store = openStore(played.file);
        const auto stored = JsonRecord::parse<GameJson>(store->getString("gameStr"));
        ASSERT_TRUE(stored);
        EXPECT_EQ(stored->userLocalID, played.player.userLocalID);
        EXPECT_EQ(stored->levelNo, 7);
        if (c.damage.empty()) {
            // What cannot be read at all is kept as a copy of the whole file, before anything is written.
            const std::string copy = played.file + ".damaged";
            ASSERT_TRUE(std::filesystem::exists(copy));
            auto kept = openStore(copy);
            EXPECT_EQ(kept->status("isMyPrefs"), ReadStatus::Unreadable)
                << "the copy holds the page as it was";
            // value_or turns a record that does not parse into a default one, so the level can be
            // compared without reading an empty result.
            EXPECT_EQ(JsonRecord::parse<GameJson>(kept->getString("gameStr")).value_or(GameJson{}).levelNo,
                      7);
            EXPECT_TRUE(log.contains("kept as " + copy));
        } else {
            // Here the row itself can still be read, so its value is set aside under a second key
            // and no copy of the file is looked for.
            EXPECT_EQ(played.raw.query("SELECT quote(value) FROM prefs WHERE key = 'isMyPrefs.damaged'"),
                      damaged);
            EXPECT_EQ(
                played.raw.query("SELECT kind || ':' || quote(value) FROM prefs WHERE key = 'isMyPrefs'"),
                before)
                << "the flag is written afresh";
        }
    }
}

TEST(StoreDamage, AStoreWithNoReadablePageIsCopiedAndNotWrittenOver) {
    // A small store keeps every key on one page: with that page gone nothing can be read, and the
    // game plays on fresh records in memory while the file stays as it was found.
    ScopedLogCapture log;
    TempDir dir;
    const std::string file = dir.file("prefs.db");
    {
        auto store = openStore(file);
        // Run only to fill the file; the scope then closes the store before its page is damaged.
        startUp(*store, "05.03.2024");
    }
    const StoreFile raw(file);
    ASSERT_TRUE(raw.damagePageHolding("isMyPrefs"));
    const std::string damaged = StoreFile::contents(file);
    const size_t pageSize = 4096;
    // The comparisons below skip the first page. Without bytes beyond it they would compare two
    // empty strings and prove nothing.
    ASSERT_GT(damaged.size(), pageSize);
    {
        auto store = openStore(file);
        const GameJson player = startUp(*store, "06.03.2024");
        EXPECT_EQ(player.levelNo, 1);
        // Still unreadable after the start-up: the fresh record was not put in its place.
        EXPECT_EQ(store->status("gameStr"), ReadStatus::Unreadable);
    }
    // The first page is left out because SQLite keeps its file header there, with fields such as
    // the change counter.
    EXPECT_EQ(StoreFile::contents(file).substr(pageSize), damaged.substr(pageSize))
        << "nothing written over it";
    const std::string copy = StoreFile::contents(file + ".damaged");
    ASSERT_FALSE(copy.empty());
    EXPECT_EQ(copy.substr(pageSize), damaged.substr(pageSize)) << "the copy holds every page as it was";
    EXPECT_TRUE(log.contains("\"isMyPrefs\" cannot be read"));
    EXPECT_TRUE(log.contains("Damaged record \"gameStr\""));
}

TEST(StoreDamage, APlayerRecordOfAnotherKindIsKeptAside) {
    // The third row holds text that could be read as level 9, but its kind says integer. The
    // player must therefore start at level 1, not 9.
    const char* const damages[] = {
        "UPDATE prefs SET value = 5 WHERE key = 'gameStr'",
        "UPDATE prefs SET value = x'7b7d00ff' WHERE key = 'gameStr'",
        "UPDATE prefs SET kind = 'int', value = '{\"levelNo\":9}' WHERE key = 'gameStr'",
    };
    for (const char* damage : damages) {
        SCOPED_TRACE(damage);
        ScopedLogCapture log;
        PlayedStore played;
        ASSERT_EQ(played.raw.exec(damage), "");
        // Read after the damage and with the kind, so the row set aside must keep the wrong kind
        // as well: for the third case, int followed by the quoted text.
        const std::string damaged =
            played.raw.query("SELECT kind || ':' || quote(value) FROM prefs WHERE key = 'gameStr'");
        {
            auto store = openStore(played.file);
            const GameJson player = startUp(*store, "06.03.2024");
            EXPECT_EQ(player.levelNo, 1) << "a record that cannot be read starts afresh";
        }
        // Read after the inner scope has closed the store, through a separate connection.
        EXPECT_EQ(
            played.raw.query("SELECT kind || ':' || quote(value) FROM prefs WHERE key = 'gameStr.damaged'"),
            damaged);
        EXPECT_TRUE(log.contains("Damaged record \"gameStr\""));
    }
}

} // namespace
} // namespace sk
