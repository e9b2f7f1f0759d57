/*
 * Runs the prefs tool inside the test process on stores prepared in temporary folders, and checks
 * its exit code, its output and its error text. Each test first leaves a store in some state:
 * closed, left by a killed writer, damaged, or not a store at all. runTool then calls the tool as
 * a command line would, and the test compares what it printed and, in some cases, the files
 * afterwards. The last tests check the escaping that keeps control bytes in stored data and
 * arguments from reaching a terminal.
 */
#include "tools/PrefsTool.h"
#include "engine/backends/native/DataFolder.h"
#include "engine/backends/sqlite/SqlitePrefStore.h"
#include "engine/core/Log.h"
#include "engine/core/ScopedLogCapture.h"
#include "tests/data/StoreFile.h"
#include "tests/data/TempDir.h"
#include "tools/TerminalText.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sqlite3.h>
#include <sstream>
#include <sys/wait.h>
#include <unistd.h>

namespace sk {
namespace {

// The tests expect code 0 when the dump worked or there was no store, 1 when something could not
// be opened or read, and 2 for bad usage.
struct ToolRun {
    int code = 0;
    std::string out;
    std::string err;
};

// args starts with the command, without a program name in front.
ToolRun runTool(const std::vector<std::string>& args) {
    std::ostringstream out, err;
    ToolRun run;
    run.code = runPrefsTool(args, out, err);
    run.out = out.str();
    run.err = err.str();
    return run;
}

TEST(PrefsTool, DumpsEveryKeySortedWithItsKind) {
    ScopedLogCapture log;
    test::TempDir dir;
    {
        std::string error;
        auto store = SqlitePrefStore::open(dir.file(std::string(DataFolder::storeFileName)), error);
        ASSERT_TRUE(store) << error;
        store->setString("gameStr", R"({"levelNo":2,"lastOpenDate":"05.03.2024"})");
        store->setInt("isMyPrefs", 1);
        store->setInt("kv_rateus", -4);
        // A tab or line break shown raw would break the layout of one line per key with tabs
        // between its parts, and an escape byte would act on the terminal.
        store->setString("a\tkey", "two\nlines \x1b[31m back\\slash");
        store->setString("empty", "");
    }
    for (const auto& args : {std::vector<std::string>{"dump", "--data-dir", dir.path()},
                             std::vector<std::string>{"dump", "--data-dir=" + dir.path()}}) {
        const ToolRun run = runTool(args);
        EXPECT_EQ(run.code, 0) << run.err;
        // Each line is key, kind and value. A doubled backslash in this literal is a backslash
        // that the tool prints, while a plain \t is the real separator. The backslash in the data
        // is doubled, so it cannot be mistaken for the start of an escape.
        EXPECT_EQ(run.out, "a\\tkey\tstring\ttwo\\nlines \\x1b[31m back\\\\slash\n"
                           "empty\tstring\t\n"
                           "gameStr\tstring\t{\"levelNo\":2,\"lastOpenDate\":\"05.03.2024\"}\n"
                           "isMyPrefs\tint\t1\n"
                           "kv_rateus\tint\t-4\n");
    }
}

// Having no store is not a failure: the code is 0, the remark goes to the error stream, and the
// output stays empty for a program that reads it.
TEST(PrefsTool, AFolderWithoutAStoreIsReportedAndLeftAsItWas) {
    test::TempDir dir;
    const ToolRun run = runTool({"dump", "--data-dir", dir.path()});
    EXPECT_EQ(run.code, 0);
    EXPECT_EQ(run.out, "");
    EXPECT_NE(run.err.find("no store"), std::string::npos);
    EXPECT_TRUE(std::filesystem::is_empty(dir.path())) << "looking made no store";
}

TEST(PrefsTool, AStoreThatCannotBeOpenedFailsNamingWhatIsWrongInPlainWords) {
    struct Case {
        const char* name;
        std::string wal; // beside a sound store; empty: the store file itself is text
        bool withIndex;  // a log index beside it too, as a killed game leaves
        const char* words;
    };
    const Case cases[] = {
        {"a file that is not a store", "", false, "this file is not a saved game"},
        {"a garbage write-ahead log", std::string(9000, '\x5a'), false,
         "journal (the -wal file beside it) is damaged"},
        {"a garbage log and index", std::string(9000, '\x5a'), true,
         "journal (the -wal file beside it) is damaged"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ScopedLogCapture log;
        test::TempDir dir;
        const std::string file = dir.file(std::string(DataFolder::storeFileName));
        if (c.wal.empty()) {
            std::ofstream(file) << "not a database at all, just text";
        } else {
            std::string error;
            // A real store is made and closed first, so that in these cases only the files laid
            // beside it are damaged.
            auto store = SqlitePrefStore::open(file, error);
            ASSERT_TRUE(store) << error;
            store->setInt("isMyPrefs", 1);
            store.reset();
            // The log name is the store's name with "-wal" added, which is where SQLite looks for
            // it.
            std::ofstream(file + "-wal", std::ios::binary) << c.wal;
            if (c.withIndex)
                std::ofstream(file + "-shm", std::ios::binary) << std::string(32768, '\x5a');
        }
        const ToolRun run = runTool({"dump", "--data-dir", dir.path()});
        EXPECT_EQ(run.code, 1);
        EXPECT_NE(run.err.find("cannot open"), std::string::npos) << run.err;
        EXPECT_NE(run.err.find(c.words), std::string::npos) << run.err;
    }
}

// A missing value and an empty value for --data-dir are both refused, and nothing goes to the
// output. Asking for help is no error: it gives code 0 and prints the usage to the output instead.
TEST(PrefsTool, BadUsageShowsTheUsageAndFails) {
    const std::vector<std::string> cases[] = {
        {},
        {"list"},
        {"dump", "--bogus"},
        {"dump", "--data-dir"},
        {"dump", "--data-dir="},
        {"dump", "x", "y"},
    };
    for (const auto& args : cases) {
        const ToolRun run = runTool(args);
        EXPECT_EQ(run.code, 2) << testing::PrintToString(args);
        EXPECT_NE(run.err.find("usage: stallkeeper prefs dump [--data-dir D]"), std::string::npos);
        EXPECT_EQ(run.out, "");
    }
    const ToolRun help = runTool({"--help"});
    EXPECT_EQ(help.code, 0);
    EXPECT_NE(help.out.find("usage:"), std::string::npos);
}

std::string storeIn(const test::TempDir& dir) {
    return dir.file(std::string(DataFolder::storeFileName));
}

// A store that another program could have left: each leaves the files as they are on disk.
enum class Left { Closed, ByAKilledWriter, InRollbackMode };

// Leaves a store holding levelNo = 3 in the state asked for. The SqlitePrefStore cases are written
// by a child process, so the test process itself never has that store open.
void leaveStore(const std::string& file, Left how) {
    // Built with plain SQL, because a store made by SqlitePrefStore would be in WAL mode.
    if (how == Left::InRollbackMode) {
        ASSERT_EQ(
            test::StoreFile(file).exec("PRAGMA journal_mode=DELETE; CREATE TABLE prefs (key TEXT PRIMARY "
                                       "KEY NOT NULL, kind TEXT NOT NULL, value NOT NULL) WITHOUT ROWID;"
                                       " INSERT INTO prefs VALUES ('levelNo', 'int', 3)"),
            "");
        return;
    }
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        Log::setConsole(false);
        std::string error;
        auto store = SqlitePrefStore::open(file, error);
        const bool ok = store && store->setInt("levelNo", 3);
        // _exit runs no destructors, so the connection is never closed and the log is not copied
        // back, just as after a kill.
        if (how == Left::ByAKilledWriter)
            _exit(ok ? 0 : 1); // the write-ahead log and its index stay behind
        // Closed by hand, since the _exit below would skip the destructor.
        store.reset();
        _exit(ok ? 0 : 1);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
}

// Reading a WAL database in the usual way can create or change the -wal and -shm files beside it.
// The folder is compared before and after the dump, so the tool has to read the value, even one
// still in the log, without doing so.
TEST(PrefsTool, LookingChangesNoFile) {
    const std::pair<Left, const char*> cases[] = {
        {Left::Closed, "closed"},
        {Left::ByAKilledWriter, "left by a killed writer"},
        {Left::InRollbackMode, "in rollback mode"},
    };
    for (const auto& [how, name] : cases) {
        SCOPED_TRACE(name);
        ScopedLogCapture log;
        test::TempDir dir;
        leaveStore(storeIn(dir), how);
        const auto before = test::StoreFile(storeIn(dir)).folder();
        const ToolRun run = runTool({"dump", "--data-dir", dir.path()});
        EXPECT_EQ(run.code, 0) << run.err;
        EXPECT_EQ(run.out, "levelNo\tint\t3\n");
        const auto after = test::StoreFile(storeIn(dir)).folder();
        EXPECT_EQ(after.size(), before.size()) << "no file made";
        EXPECT_TRUE(after == before) << "no file written";
    }
}

// A damaged entry fails the run with code 1, but the entries that can be read are still printed.
TEST(PrefsTool, UnreadableDataIsReportedAndFails) {
    ScopedLogCapture log;
    struct Case {
        const char* name;
        const char* damagedKey;
        const char* reported;
    };
    const Case cases[] = {
        {"a value of another kind", "levelNo", "\"levelNo\""},
        {"an unreadable page", "levelNo", "unreadable"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        test::TempDir dir;
        {
            std::string error;
            auto store = SqlitePrefStore::open(storeIn(dir), error);
            ASSERT_TRUE(store) << error;
            store->setString("a.first", "kept");
            // Forty values of 300 bytes take about 12000 bytes, more than one page of SQLite's
            // usual 4096. They sort between the two keys, so damage to the page with levelNo
            // leaves a.first readable.
            for (int i = 0; i < 40; ++i)
                store->setString("f.filler." + std::to_string(100 + i), std::string(300, 'f'));
            store->setInt("levelNo", 3);
        }
        // Opened on the raw file only after the scope above has closed the store.
        const test::StoreFile raw(storeIn(dir));
        // The name chooses the damage: either a page is spoiled, or the value becomes a blob while
        // its kind still says int.
        if (std::string(c.name) == "an unreadable page")
            ASSERT_TRUE(raw.damagePageHolding(c.damagedKey));
        else
            ASSERT_EQ(raw.exec("UPDATE prefs SET value = x'00' WHERE key = 'levelNo'"), "");
        const ToolRun run = runTool({"dump", "--data-dir", dir.path()});
        EXPECT_EQ(run.code, 1);
        EXPECT_NE(run.err.find(c.reported), std::string::npos) << run.err;
        // Searching backwards from position 0 can match only at the start, so this asks whether
        // the output begins with that line.
        EXPECT_EQ(run.out.rfind("a.first\tstring\tkept\n", 0), 0u) << "what can be read is still shown";
        EXPECT_EQ(run.out.find("levelNo\tint"), std::string::npos) << run.out;
    }
}

TEST(PrefsTool, ADataFolderThatIsAFileIsAnError) {
    test::TempDir dir;
    const std::string file = dir.file("plain");
    std::ofstream(file) << "x";
    const ToolRun run = runTool({"dump", "--data-dir", file});
    EXPECT_EQ(run.code, 1);
    EXPECT_NE(run.err.find("not a folder"), std::string::npos) << run.err;
    EXPECT_EQ(test::StoreFile::contents(file), "x");
}

TEST(PrefsTool, TerminalTextEscapesWhatATerminalWouldObey) {
    struct Case {
        std::string text;
        std::string shown;
    };
    // The C1 row is split into two literals because a \x escape takes in every hex digit that
    // follows, and "31" would become part of it. U+009B is valid UTF-8 but still a control
    // character, so its bytes are shown as \xc2\x9b. Cut, overlong and surrogate sequences are not
    // valid and are shown byte by byte as well.
    const Case cases[] = {
        {"plain Größe \xF0\x9F\x9A\xBD", "plain Größe \xF0\x9F\x9A\xBD"},
        {"tab\there\nline\\", "tab\\there\\nline\\\\"},
        {"\x1b[31mred\x7f", "\\x1b[31mred\\x7f"},
        {"C1 CSI \xC2\x9B"
         "31m, NEL \xC2\x85",
         "C1 CSI \\xc2\\x9b31m, NEL \\xc2\\x85"},
        {"lone \x9b and \xff", "lone \\x9b and \\xff"},
        {"cut \xC3", "cut \\xc3"},
        {"overlong \xC0\xAF, surrogate \xED\xA0\x80", "overlong \\xc0\\xaf, surrogate \\xed\\xa0\\x80"},
        {"beyond U+10FFFF \xF4\x90\x80\x80", "beyond U+10FFFF \\xf4\\x90\\x80\\x80"},
        {std::string("nul\0x", 5), "nul\\x00x"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(TerminalText::escaped(c.text), c.shown) << testing::PrintToString(c.text);

    // Cut short between characters, never inside one.
    EXPECT_EQ(TerminalText::quoted("abc", 10), "\"abc\"");
    // The letter after "ab" takes two bytes and would end at byte 4. A limit of 3 therefore drops
    // it whole, while the limit of 4 in the next check keeps it.
    EXPECT_EQ(TerminalText::quoted("ab\xC3\xBC"
                                   "cd",
                                   3),
              "\"ab...\"");
    EXPECT_EQ(TerminalText::quoted("ab\xC3\xBC"
                                   "cd",
                                   4),
              "\"ab\xC3\xBC...\"");
    // Each emoji takes four bytes: the first ends at 4, the second would end at 8 and so does not
    // fit into 7.
    EXPECT_EQ(TerminalText::quoted("\xF0\x9F\x9A\xBD\xF0\x9F\x9A\xBD", 7), "\"\xF0\x9F\x9A\xBD...\"");
    EXPECT_EQ(TerminalText::quoted("a\xC2\x9B", 2), "\"a...\"");
}

TEST(PrefsTool, ErrorsAndDumpsShowNoRawControlBytes) {
    ScopedLogCapture log;
    test::TempDir dir;
    {
        std::string error;
        auto store = SqlitePrefStore::open(storeIn(dir), error);
        ASSERT_TRUE(store) << error;
        // A control character in the key and another in the value, followed by a byte that is
        // never valid in UTF-8.
        store->setString("k\xC2\x9B", "v\xC2\x9D\xFF");
    }
    const ToolRun dump = runTool({"dump", "--data-dir", dir.path()});
    EXPECT_EQ(dump.out, "k\\xc2\\x9b\tstring\tv\\xc2\\x9d\\xff\n");
    // The error repeats the unknown command, so text from the command line has to be escaped just
    // like stored data.
    const ToolRun bad = runTool({"dump\xC2\x9B"});
    EXPECT_EQ(bad.code, 2);
    EXPECT_NE(bad.err.find("dump\\xc2\\x9b"), std::string::npos) << bad.err;
    const ToolRun unexpected = runTool({"dump", "\x1b]0;title\x07"});
    EXPECT_NE(unexpected.err.find("\\x1b]0;title\\x07"), std::string::npos) << unexpected.err;
}

} // namespace
} // namespace sk
