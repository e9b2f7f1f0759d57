/*
 * Holds the in-memory and the SQLite preference store to one behaviour, then checks what only
 * files can show: reopening, the write-ahead log, a second connection, foreign files and the lock
 * on the data folder. The typed tests run once for each backend against the PrefStore interface.
 * The SQLite tests open a file directly, while the platform tests go through openPrefStoreIn,
 * which fails with a reason, and openDefaultPrefStore, which falls back to a store for this run.
 * Many tests close a store before the next step, because a held folder counts as in use.
 */
#include "engine/backends/native/DataFolder.h"
#include "engine/backends/native/NativePlatform.h"
#include "engine/backends/sqlite/SqlitePrefStore.h"
#include "engine/core/Log.h"
#include "engine/core/ScopedLogCapture.h"
#include "engine/services/MemoryPrefStore.h"
#include "engine/services/StoreCondition.h"
#include "tests/data/TempDir.h"

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <limits>
#include <memory>
#include <optional>
#include <sstream>
#include <sys/wait.h>
#include <unistd.h>

namespace sk {
namespace {

using test::TempDir;

// A backend needs only an open() that returns a new store. Another kind of store joins the shared
// tests by getting such a struct and an entry in Backends.
struct MemoryBackend {
    std::unique_ptr<PrefStore> open() { return std::make_unique<MemoryPrefStore>(); }
};

// The folder lives in the backend and not in open(), so that the file's folder lasts as long as
// the store that uses it.
struct SqliteBackend {
    TempDir dir;
    std::unique_ptr<PrefStore> open() {
        std::string error;
        auto store = SqlitePrefStore::open(dir.file("prefs.db"), error);
        EXPECT_TRUE(store) << error;
        return store;
    }
};

template <class Backend>
class PrefStoreSemantics : public ::testing::Test {
  protected:
    // Declared before store on purpose: it is built first and destroyed last, so the database is
    // closed before its temporary folder goes.
    Backend backend;
    std::unique_ptr<PrefStore> store = backend.open();
};

using Backends = ::testing::Types<MemoryBackend, SqliteBackend>;
TYPED_TEST_SUITE(PrefStoreSemantics, Backends);

// Keys that must reach the store as plain data, never as part of a statement.
const std::vector<std::string> awkwardKeys = {
    "gameStr",   "",    "it's",    "say \"hi\"",  "x'); DROP TABLE prefs; --",
    "?1 OR 1=1", "%_*", "Größe ü", "line\nbreak", std::string("nul\0inside", 10),
};

// Every awkward key goes through absent, string and integer in turn. A key holds one value of one
// kind: writing the integer replaces the string, and reading with the wrong getter gives the
// caller's default instead of a conversion.
TYPED_TEST(PrefStoreSemantics, StringsAndIntsKeepTheirKind) {
    // The fixture is a template here, so its member is found only through this->.
    PrefStore& store = *this->store;
    for (size_t i = 0; i < awkwardKeys.size(); ++i) {
        const std::string& key = awkwardKeys[i];
        SCOPED_TRACE(testing::PrintToString(key));
        // The key is part of the value, so quotes, line breaks and the NUL are tried as values
        // too. The index makes each value different, which would show keys that run into one
        // another.
        const std::string value = "{\"v\":\"" + key + "\"} '; DELETE FROM prefs; --" + std::to_string(i);

        EXPECT_FALSE(store.hasKey(key));
        EXPECT_EQ(store.getString(key, "absent"), "absent");
        EXPECT_EQ(store.getInt(key, -7), -7);

        ASSERT_TRUE(store.setString(key, value));
        EXPECT_TRUE(store.hasKey(key));
        EXPECT_FALSE(store.isInt(key));
        EXPECT_EQ(store.getString(key, "absent"), value);
        EXPECT_EQ(store.getInt(key, -7), -7) << "a string read as an integer gives the default";

        // With ten keys the numbers run from -3 to 6, covering both signs and zero without meeting
        // the default of -7.
        ASSERT_TRUE(store.setInt(key, int32_t(i) - 3));
        EXPECT_TRUE(store.isInt(key));
        EXPECT_EQ(store.getInt(key, -7), int32_t(i) - 3);
        EXPECT_EQ(store.getString(key, "absent"), "absent")
            << "an integer read as a string gives the default";
    }
    // std::string compares bytes as unsigned and does not stop at a NUL, and keys() has to follow
    // the same order. Equality also shows that writing a key twice leaves one entry.
    std::vector<std::string> sorted = awkwardKeys;
    std::sort(sorted.begin(), sorted.end());
    EXPECT_EQ(store.keys(), sorted);
}

TYPED_TEST(PrefStoreSemantics, ValuesComeBackExactly) {
    PrefStore& store = *this->store;
    // All texts go under one key, so a short one follows the text of 100000 characters and nothing
    // of the old value may remain. The text with a NUL is given its length, as a plain literal
    // would end there.
    const std::vector<std::string> texts = {
        "", "0", " padded ", std::string(100000, 'x'), std::string("nul\0byte", 8), "\xF0\x9F\x9A\xBD emoji"};
    for (const std::string& text : texts) {
        ASSERT_TRUE(store.setString("t", text));
        EXPECT_EQ(store.getString("t", "absent"), text);
    }
    // The default of 5 is not among these numbers, so a lost value cannot pass for a stored one.
    for (int32_t number : {0, -1, std::numeric_limits<int32_t>::min(), std::numeric_limits<int32_t>::max()}) {
        ASSERT_TRUE(store.setInt("n", number));
        EXPECT_EQ(store.getInt("n", 5), number);
    }
    // An empty string is a value, not an absence.
    ASSERT_TRUE(store.setString("empty", ""));
    EXPECT_TRUE(store.hasKey("empty"));
    EXPECT_EQ(store.getString("empty", "absent"), "");
}

TYPED_TEST(PrefStoreSemantics, DeleteOneAndDeleteAll) {
    PrefStore& store = *this->store;
    ASSERT_TRUE(store.setString("a", "1"));
    ASSERT_TRUE(store.setInt("b", 2));
    ASSERT_TRUE(store.setString("a'--", "3"));

    EXPECT_TRUE(store.deleteKey("a"));
    EXPECT_FALSE(store.hasKey("a"));
    EXPECT_TRUE(store.hasKey("a'--")) << "deleting one key leaves a key that merely starts like it";
    // Deleting a key that is not there counts as success.
    EXPECT_TRUE(store.deleteKey("never-there"));
    EXPECT_EQ(store.keys(), (std::vector<std::string>{"a'--", "b"}));

    EXPECT_TRUE(store.deleteAll());
    EXPECT_TRUE(store.keys().empty());
    EXPECT_FALSE(store.hasKey("b"));
    EXPECT_EQ(store.getInt("b", 9), 9);
    // Still usable afterwards.
    ASSERT_TRUE(store.setInt("b", 4));
    EXPECT_EQ(store.getInt("b"), 4);
}

// Runs one statement on a separate connection and returns its first column.
std::string queryText(const std::string& file, const char* sql) {
    // Gives an empty string if opening, preparing or stepping fails or there is no row, so callers
    // should expect a text that is not empty. Without SQLITE_OPEN_CREATE a missing file is an
    // error and is not created.
    sqlite3* db = nullptr;
    std::string out;
    if (sqlite3_open_v2(file.c_str(), &db, SQLITE_OPEN_READWRITE, nullptr) == SQLITE_OK) {
        sqlite3_stmt* statement = nullptr;
        if (sqlite3_prepare_v2(db, sql, -1, &statement, nullptr) == SQLITE_OK &&
            sqlite3_step(statement) == SQLITE_ROW)
            out = reinterpret_cast<const char*>(sqlite3_column_text(statement, 0));
        // The column's text belongs to the statement and is gone after this call, which is why it
        // was copied into out first.
        sqlite3_finalize(statement);
    }
    // Runs after a failed open as well, because SQLite can hand back a connection that still has
    // to be closed. A null pointer does no harm here.
    sqlite3_close(db);
    return out;
}

TEST(SqlitePrefStore, ReopeningKeepsEveryKeyAndItsKind) {
    TempDir dir;
    const std::string file = dir.file("prefs.db");
    std::string error;
    {
        auto store = SqlitePrefStore::open(file, error);
        ASSERT_TRUE(store) << error;
        ASSERT_TRUE(store->setString("gameStr", "{\"levelNo\":3}"));
        ASSERT_TRUE(store->setInt("isMyPrefs", 1));
        // Written and deleted again before closing, so that the deletion has to last as well.
        ASSERT_TRUE(store->setString("gone", "x"));
        ASSERT_TRUE(store->deleteKey("gone"));
    }
    auto store = SqlitePrefStore::open(file, error);
    ASSERT_TRUE(store) << error;
    EXPECT_EQ(store->getString("gameStr"), "{\"levelNo\":3}");
    EXPECT_TRUE(store->isInt("isMyPrefs"));
    EXPECT_EQ(store->getInt("isMyPrefs"), 1);
    EXPECT_FALSE(store->hasKey("gone"));
    // WAL mode is recorded in the database file itself, so another connection can see it.
    EXPECT_EQ(queryText(file, "PRAGMA journal_mode"), "wal");
}

// The write-ahead log grows with the snapshots of play and is copied back into the file between levels:
// it must not keep growing over a long session, and nothing written may be lost by the copy.
TEST(SqlitePrefStore, ACheckpointEmptiesTheLogAndKeepsEveryWrite) {
    TempDir dir;
    const std::string file = dir.file("prefs.db");
    std::string error;
    auto store = SqlitePrefStore::open(file, error);
    ASSERT_TRUE(store) << error;
    // Each write replaces the value of the same key: the data stays at about 200 characters while
    // the log takes in whole pages for every commit.
    for (int i = 0; i < 300; ++i)
        ASSERT_TRUE(store->setString("lastLevel", std::string(200, char('a' + i % 26)) + std::to_string(i)));
    // A log file that does not exist counts as size 0.
    const auto logSize = [&] {
        std::error_code ec;
        const auto size = std::filesystem::file_size(file + "-wal", ec);
        return ec ? 0 : size;
    };
    EXPECT_GT(logSize(), 100000u) << "each write adds to the log";
    store->checkpoint();
    // The file itself has to shrink. Copying the log back without truncating it would leave its
    // size as it was.
    EXPECT_EQ(logSize(), 0u);
    // The last write has i = 299, and 299 % 26 is 13, so the value is 200 times 'n' followed by
    // "299".
    EXPECT_EQ(store->getString("lastLevel"), std::string(200, char('a' + 299 % 26)) + "299");
    // Closed before opening again, so that the value below has to come from disk.
    store.reset();
    store = SqlitePrefStore::open(file, error);
    ASSERT_TRUE(store) << error;
    EXPECT_EQ(store->getString("lastLevel"), std::string(200, char('a' + 299 % 26)) + "299");
}

TEST(SqlitePrefStore, AWriteIsVisibleToAnotherConnectionAtOnce) {
    // The prefs tool reads while the game runs.
    TempDir dir;
    std::string error;
    auto game = SqlitePrefStore::open(dir.file("prefs.db"), error);
    // Opening by file allows two connections at once; only the folder functions tested further
    // down refuse a second user.
    auto tool = SqlitePrefStore::open(dir.file("prefs.db"), error);
    ASSERT_TRUE(game && tool) << error;
    ASSERT_TRUE(game->setInt("levelNo", 4));
    EXPECT_EQ(tool->getInt("levelNo"), 4);
    ASSERT_TRUE(tool->deleteAll());
    // The change made by the other connection has to show here, so a store may not answer from
    // values it remembers.
    EXPECT_FALSE(game->hasKey("levelNo"));
}

TEST(SqlitePrefStore, OpeningFailsWithAReasonAndLeavesAForeignFileAlone) {
    ScopedLogCapture log;
    TempDir dir;
    std::string error;

    // Opening a file does not create the folders above it.
    EXPECT_FALSE(SqlitePrefStore::open(dir.file("missing-folder/prefs.db"), error));
    EXPECT_FALSE(error.empty());

    const std::string garbage = "this is not a database, it is somebody's notes\n";
    const std::string file = dir.file("notes.db");
    // The temporary stream closes at the end of this statement, so the text is on disk before the
    // store looks at it.
    std::ofstream(file) << garbage;
    // Emptied so that the search below can only find the reason for this failure.
    error.clear();
    EXPECT_FALSE(SqlitePrefStore::open(file, error));
    EXPECT_NE(error.find("not a database"), std::string::npos) << error;
    std::stringstream after;
    after << std::ifstream(file).rdbuf();
    EXPECT_EQ(after.str(), garbage);
    EXPECT_TRUE(log.contains("Store: cannot open " + file));
}

// openPrefStoreIn returns null with a reason, while openDefaultPrefStore turns the same failure
// into a working store and a log line, so the game can still start.
TEST(NativePlatform, AnUnusableDataFolderFallsBackToAStoreForThisRun) {
    ScopedLogCapture log;
    TempDir dir;
    const std::string notAFolder = dir.file("plain-file");
    std::ofstream(notAFolder) << "x";

    std::string error;
    EXPECT_FALSE(openPrefStoreIn(notAFolder, error));
    EXPECT_FALSE(error.empty());

    auto store = openDefaultPrefStore(notAFolder);
    ASSERT_TRUE(store);
    EXPECT_TRUE(store->setInt("k", 1));
    EXPECT_EQ(store->getInt("k"), 1);
    EXPECT_TRUE(log.contains("last only for this run"));
}

// Neither "a" nor "b" exists yet, so the whole path has to be made. The inner scope closes the
// store, as the second open would otherwise find the folder in use.
TEST(NativePlatform, TheDataFolderIsCreatedOnDemand) {
    TempDir dir;
    const std::string folder = dir.file("a/b/stallkeeper");
    {
        auto store = openDefaultPrefStore(folder);
        ASSERT_TRUE(store->setString("k", "v"));
    }
    EXPECT_TRUE(std::filesystem::exists(std::filesystem::path(folder) / DataFolder::storeFileName));
    EXPECT_EQ(openDefaultPrefStore(folder)->getString("k"), "v");
}

TEST(NativePlatform, ASecondGameOnOneDataFolderNeverWritesItsStore) {
    ScopedLogCapture log;
    TempDir dir;
    // Passed in to be filled by the opening call: Ok for the stored file, Copy when play goes on
    // in a store for this run only.
    auto firstCondition = std::make_shared<StoreCondition>();
    auto first = openDefaultPrefStore(dir.path(), firstCondition);
    EXPECT_EQ(firstCondition->status(), StoreCondition::Status::Ok);
    ASSERT_TRUE(first->setInt("kv_counter", 5));
    ASSERT_TRUE(first->setString("gameStr", "{\"levelNo\":4}"));

    std::string error;
    EXPECT_FALSE(openPrefStoreIn(dir.path(), error)) << "the folder is in use";
    EXPECT_NE(error.find("in use"), std::string::npos) << error;

    // The second plays on what was stored, in a store for this run only.
    auto secondCondition = std::make_shared<StoreCondition>();
    auto second = openDefaultPrefStore(dir.path(), secondCondition);
    ASSERT_TRUE(second);
    EXPECT_EQ(secondCondition->status(), StoreCondition::Status::Copy)
        << "the program is told it plays on a copy";
    EXPECT_TRUE(log.contains("in use by another running game"));
    EXPECT_EQ(second->getString("gameStr"), "{\"levelNo\":4}");
    EXPECT_EQ(second->getInt("kv_counter"), 5);
    // The two games write different numbers, 99 and 6, so the reads below show whose write
    // arrived.
    ASSERT_TRUE(second->setInt("kv_counter", 99));
    ASSERT_TRUE(first->setInt("kv_counter", 6));
    EXPECT_EQ(first->getInt("kv_counter"), 6);
    // Closed before the next read, so that anything written back on closing would show as well.
    second.reset();
    EXPECT_EQ(first->getInt("kv_counter"), 6) << "the second game's counter never reached the file";

    // Once the first has closed, the folder is free again.
    first.reset();
    auto next = openPrefStoreIn(dir.path(), error);
    ASSERT_TRUE(next) << error;
    EXPECT_EQ(next->getInt("kv_counter"), 6);
}

TEST(NativePlatform, TheFolderLockHoldsAcrossProcessesAndEndsWithThem) {
    ScopedLogCapture log;
    TempDir dir;
    // The child reports through ready that it holds the folder, and waits on release until the
    // parent has tried to open it. This fixes the order without any sleeping.
    int ready[2], release[2];
    ASSERT_EQ(pipe(ready), 0);
    ASSERT_EQ(pipe(release), 0);
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        Log::setConsole(false);
        std::string error;
        auto store = openPrefStoreIn(dir.path(), error);
        const char c = store ? 'y' : 'n';
        if (write(ready[1], &c, 1) != 1)
            _exit(3);
        char wait;
        // Blocks here with the store still open, which keeps the lock held.
        if (read(release[0], &wait, 1) < 0)
            _exit(4);
        _exit(0); // as killed: the lock goes with the process
    }
    char c = 0;
    // Waits for the child's report; a 'y' means the folder is locked from here on.
    ASSERT_EQ(read(ready[0], &c, 1), 1);
    ASSERT_EQ(c, 'y');
    std::string error;
    EXPECT_FALSE(openPrefStoreIn(dir.path(), error));
    ASSERT_EQ(write(release[1], "x", 1), 1);
    int status = 0;
    // The child must have ended before the folder is tried again, since its lock goes only with
    // the process.
    ASSERT_EQ(waitpid(child, &status, 0), child);
    EXPECT_TRUE(openPrefStoreIn(dir.path(), error)) << error;
    for (int fd : {ready[0], ready[1], release[0], release[1]})
        close(fd);
}

// Sets environment variables for one scope and puts the old values back.
class ScopedEnv {
  public:
    // A null value unsets the variable. The old value is copied, because the pointer from getenv
    // may no longer hold after setenv.
    void set(const char* name, const char* value) {
        const char* old = std::getenv(name);
        saved_.push_back({name, old ? std::optional<std::string>(old) : std::nullopt});
        if (value)
            setenv(name, value, 1);
        else
            unsetenv(name);
    }
    ~ScopedEnv() {
        // Goes backwards so that a name set twice ends with its oldest value: after "a" was
        // changed to "b" and then "c", "b" is put back first and "a" last.
        for (auto it = saved_.rbegin(); it != saved_.rend(); ++it) {
            if (it->second)
                setenv(it->first.c_str(), it->second->c_str(), 1);
            else
                unsetenv(it->first.c_str());
        }
    }

  private:
    // nullopt marks a variable that was not set, which is not the same as one set to an empty
    // text.
    std::vector<std::pair<std::string, std::optional<std::string>>> saved_;
};

TEST(DataFolder, LocatesTheFolder) {
    struct Case {
        const char* override;
        const char* xdg;
        const char* home;
        std::string expected;
    };
    // The override wins and is taken as given, even if relative, with no folder name added. Next
    // comes XDG_DATA_HOME, but only as an absolute path: unset, empty or relative, it gives way to
    // .local/share under HOME.
    const Case cases[] = {
        {"", "/xdg", "/home/p", "/xdg/stallkeeper"},
        {"", nullptr, "/home/p", "/home/p/.local/share/stallkeeper"},
        {"", "", "/home/p", "/home/p/.local/share/stallkeeper"},
        {"", "relative/dir", "/home/p", "/home/p/.local/share/stallkeeper"},
        {"/given", "/xdg", "/home/p", "/given"},
        {"rel/given", "/xdg", "/home/p", "rel/given"},
    };
    for (const Case& c : cases) {
        ScopedEnv env;
        env.set("XDG_DATA_HOME", c.xdg);
        env.set("HOME", c.home);
        EXPECT_EQ(DataFolder::locate(c.override), c.expected)
            << "override '" << c.override << "', XDG_DATA_HOME " << (c.xdg ? c.xdg : "(unset)");
    }
}

} // namespace
} // namespace sk
