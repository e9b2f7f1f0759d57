// SQLite files the server meets: one made by the server before its schema had versions, a foreign
// file the report must leave as it was, a database on a mount it cannot write, and stored texts that
// must not reach the terminal as controls.

#include "engine/services/FormBody.h"
#include "server/RecordStore.h"
#include "server/ReportServer.h"
#include "server/ReportText.h"
#include "server/ServerOptions.h"
#include "tests/server/ServerProcess.h"

#include <gtest/gtest.h>
#include <httplib.h>
#include <sqlite3.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>

namespace sk::server {
namespace {

namespace fs = std::filesystem;

// Reads the file as raw bytes, so two calls before and after a step can be compared byte for byte.
// A file that cannot be opened gives an empty string, just as an empty file does.
std::string contents(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
}

// Runs the statements on a plain SQLite connection, past RecordStore, so a test can make a file
// the store did not shape. Statements run in turn up to the first that fails, which makes the
// result false.
bool exec(const std::string& path, const char* sql) {
    sqlite3* db = nullptr;
    const bool ok = sqlite3_open(path.c_str(), &db) == SQLITE_OK &&
                    sqlite3_exec(db, sql, nullptr, nullptr, nullptr) == SQLITE_OK;
    // sqlite3_open may hand back a handle even when it fails, so the close runs on both paths;
    // closing null does nothing. As the last connection to a WAL database it also folds the log
    // back into the main file.
    sqlite3_close(db);
    return ok;
}

// What a command prints on standard output, and its exit status.
int runCommand(const std::string& command, std::string& out) {
    // The pipe carries standard output alone, so callers that want error messages too add 2>&1 to
    // the command.
    FILE* pipe = popen(command.c_str(), "r");
    if (!pipe)
        return -1;
    out.clear();
    char buffer[4096];
    size_t n;
    // Reads until the command closes its end; stopping earlier could leave it unable to finish
    // writing its output.
    while ((n = fread(buffer, 1, sizeof buffer, pipe)) > 0)
        out.append(buffer, n);
    // pclose waits for the command and gives a wait status, not an exit status: exit 1 has to be
    // unpacked by WEXITSTATUS. A command ended by a signal gives -1, the same as one that could
    // not be started.
    const int status = pclose(pipe);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// The records table and rows as the server wrote them before the schema had versions.
constexpr const char* earlierFile =
    "PRAGMA journal_mode=WAL;"
    "CREATE TABLE IF NOT EXISTS records ("
    " id INTEGER PRIMARY KEY AUTOINCREMENT,"
    " tb TEXT NOT NULL,"
    " received TEXT NOT NULL,"
    " channel TEXT NOT NULL,"
    " fields TEXT NOT NULL);"
    "CREATE INDEX IF NOT EXISTS records_day ON records (tb, substr(received, 1, 10));"
    "INSERT INTO records (tb, received, channel, fields) VALUES"
    " ('pellinor_app_opening', '2026-12-23 08:00:00', 'live', '{\"vl_user_local_id\":\"u1\"}'),"
    " ('pellinor_rate_us', '2026-12-24 09:00:00', 'development', '{\"star_count\":\"5\"}'),"
    " ('pellinor_game_completed', '2026-12-24 10:00:00', 'live', '{\"extra_type\":\"0\"}');";

// Gives each test a new folder and a path inside it. No database is made here: the test chooses
// whether the store or plain SQL creates the file.
class SqliteFile : public ::testing::Test {
  protected:
    void SetUp() override {
        // mkdtemp replaces the six X's in place, so the pattern must be a writable string, and
        // afterwards it holds the folder's real name.
        std::string pattern = (fs::temp_directory_path() / "sk-sqlite-XXXXXX").string();
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        folder = pattern;
        // mkdtemp opens the folder to its owner alone. Read and search rights for others are added
        // because one test runs the report as the user nobody, who must still reach the database.
        fs::permissions(folder, fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec |
                                    fs::perms::others_read | fs::perms::others_exec);
        path = folder + "/records.db";
    }
    void TearDown() override { fs::remove_all(folder); }

    // Runs the real server binary's report command. Both output streams come back as one text, so
    // a test can look for an error message and for printed records in the same way.
    std::string report(const std::string& db, int& status) {
        std::string out;
        status = runCommand(std::string(SK_SERVER_BINARY) + " report --db '" + db + "' 2>&1", out);
        return out;
    }

    std::string folder;
    std::string path;
};

TEST_F(SqliteFile, AnEarlierServersFileIsMigratedInPlaceWithItsRows) {
    ASSERT_TRUE(exec(path, earlierFile));
    std::string error;
    auto store = RecordStore::open(path, true, error);
    ASSERT_TRUE(store) << error;
    auto rows = store->last(10);
    ASSERT_EQ(rows.size(), 3u);
    // Rows come newest first, so the last of the three is the first one inserted, id 1.
    EXPECT_EQ(rows[2].id, 1);
    EXPECT_EQ(rows[2].table, "pellinor_app_opening");
    EXPECT_EQ(rows[2].fieldsJson, R"({"vl_user_local_id":"u1"})");
    EXPECT_EQ(rows[1].channel, "development");
    ASSERT_TRUE(store->add("pellinor_rate_us", "live", {{"star_count", "1"}}, "2027-01-02 10:00:00", error));
    rows = store->last(1);
    // The three earlier rows hold ids 1 to 3, so the first new record gets 4: the migration kept
    // the numbering going.
    EXPECT_EQ(rows[0].id, 4);

    RecordStore::Rows found;
    ASSERT_TRUE(store->select("SELECT version FROM schema_version", {}, found, error)) << error;
    // Values come back as text, so the version is compared as one row with the one column "2".
    EXPECT_EQ(found, (RecordStore::Rows{{"2"}}));
    // The earlier file had records_day alone, so finding records_table as well shows that the
    // migration added it. Sorting by name makes the comparison independent of the order of
    // creation.
    ASSERT_TRUE(store->select("SELECT name FROM sqlite_schema WHERE type = 'index' AND tbl_name = 'records'"
                              " ORDER BY name",
                              {}, found, error));
    EXPECT_EQ(found, (RecordStore::Rows{{"records_day"}, {"records_table"}}));
}

TEST_F(SqliteFile, TheReportLeavesAForeignFileExactlyAsItWas) {
    // status is the exit status expected of the report, and printed a piece of text that must
    // appear somewhere in its output.
    struct Case {
        const char* name;
        const char* sql;
        int status;
        const char* printed;
    };
    // The second file can be read although it has no version table and none of the server's
    // indexes. It uses a rollback journal, and SQLite keeps the WAL setting in the file header, so
    // merely switching the mode would change the file's bytes.
    const Case cases[] = {
        {"no records table", "CREATE TABLE notes (body TEXT); INSERT INTO notes VALUES ('keep me');", 1,
         "holds no records table"},
        {"a records table in another journal mode",
         "PRAGMA journal_mode=DELETE; CREATE TABLE records (id INTEGER PRIMARY KEY, tb TEXT, received TEXT,"
         " channel TEXT, fields TEXT); INSERT INTO records VALUES (7, 'pellinor_rate_us', '2026-12-24 "
         "09:00:00',"
         " 'live', '{}');",
         0, "#7  2026-12-24 09:00:00  live  pellinor_rate_us  {}"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case needs a new file, else the second would also hold the first one's table. On
        // the first pass there is nothing to remove, which is no error.
        fs::remove(path);
        ASSERT_TRUE(exec(path, c.sql));
        const std::string before = contents(path);
        // The write time is kept besides the bytes, since a rewrite with equal content would pass
        // the comparison of bytes.
        const auto modified = fs::last_write_time(path);
        int status = 0;
        const std::string printed = report(path, status);
        EXPECT_EQ(status, c.status) << printed;
        EXPECT_NE(printed.find(c.printed), std::string::npos) << printed;
        EXPECT_EQ(contents(path), before);
        EXPECT_EQ(fs::last_write_time(path), modified);
        // These are the names SQLite gives its write-ahead log, shared memory and rollback
        // journal. One of them left behind would mean that the report had added to the folder.
        for (const char* beside : {"-wal", "-shm", "-journal"})
            EXPECT_FALSE(fs::exists(path + beside)) << beside;
    }
}

TEST_F(SqliteFile, TheReportReadsADatabaseItCannotWrite) {
    std::string error;
    {
        // The block ends the store before the report starts, so the report meets a database that
        // no writer in this process holds open.
        auto store = RecordStore::open(path, true, error);
        ASSERT_TRUE(store) << error;
        ASSERT_TRUE(
            store->add("pellinor_rate_us", "live", {{"star_count", "3"}}, "2027-01-02 10:00:00", error));
    }
    std::string out;
    const std::string command = std::string(SK_SERVER_BINARY) + " report --db " + path + " 2>&1";
    // Tries whether this user may make a user namespace with himself as root and a mount namespace
    // inside it. Some systems forbid that, and then the other branches are used.
    const bool mountNamespace = std::system("unshare -rm true >/dev/null 2>&1") == 0;
    int status;
    // The touch tests the mount: if it succeeds, WRITABLE is printed and the check below fails.
    // The semicolon lets the report run after the touch has failed as wanted, and exec makes the
    // report's exit status that of the whole command.
    if (mountNamespace) {
        // The folder read-only for the report alone, in a mount namespace of its own.
        status =
            runCommand("unshare -rm /bin/sh -c 'mount --bind -o ro " + folder + " " + folder + " && touch " +
                           folder + "/probe 2>/dev/null && echo WRITABLE; exec " + command + "'",
                       out);
    } else if (geteuid() == 0) {
        // Else as a user who may read the folder but not write it.
        fs::permissions(path, fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read |
                                  fs::perms::others_read);
        // runuser needs root, hence the check of the user id. Root owns the file and the folder,
        // so nobody has just the read rights granted here and in SetUp.
        status = runCommand("runuser -u nobody -- " + command, out);
    } else {
        GTEST_SKIP() << "neither a mount namespace (unshare -rm) nor root here: case not run";
    }
    EXPECT_EQ(status, 0) << out;
    EXPECT_EQ(out.find("WRITABLE"), std::string::npos) << "the mount was not read-only";
    EXPECT_NE(out.find("2027-01-02  pellinor_rate_us"), std::string::npos) << out;
    EXPECT_NE(out.find(R"({"star_count":"3"})"), std::string::npos) << out;
}

// Posts until five have been refused, then compares what is stored with what was acknowledged.
// Equality is needed both ways: a post answered 200 must be in the file, and one answered 503 must
// not be.
TEST_F(SqliteFile, AFullDiskIsAnsweredNotStoredAndNothingAcknowledgedIsLost) {
    // The file-size limit stands in for a full disk: the writes past it fail.
    test::ServerProcess server(
        "/bin/sh", {"-c", "ulimit -f 200; exec \"$0\" \"$@\"", SK_SERVER_BINARY, "--port", "0", "--db", path},
        folder + "/server.log");
    // Port 0 lets the system pick a free port, which port() reports. exec turns the limited shell
    // into the server, so the limit stays in force and terminate() reaches the server itself.
    ASSERT_GT(server.port(), 0) << server.log();
    httplib::Client client("127.0.0.1", server.port());
    std::set<std::string> acknowledged;
    int refused = 0;
    // Makes each post large enough to reach the limit in time: 400 posts carry 800000 bytes of
    // filler, while 200 blocks are 102400 bytes at 512 a block or 204800 at 1024.
    const std::string filler(2000, 'x');
    // Goes on after the first refusal, so the server has to keep answering while its writes fail.
    // The bound of 400 ends the loop if the limit is not reached.
    for (int probe = 0; probe < 400 && refused < 5; ++probe) {
        FormBody form;
        // Names and values travel as two parallel lists, so each name is added together with its
        // value to keep them in step.
        form.add("tb", "pellinor_rate_us").add("names[]", "probe").add("values[]", std::to_string(probe));
        form.add("names[]", "filler").add("values[]", filler).add("kv[]", "31847").add("kv[]", "60592");
        const auto res =
            client.Post(ReportServer::livePath, form.encoded(), "application/x-www-form-urlencoded");
        // An empty result means that no answer arrived at all, unlike a refusal, which is an
        // answer with status 503.
        ASSERT_TRUE(res) << "the server died: " << server.log();
        if (res->status == 200)
            acknowledged.insert(std::to_string(probe));
        else if (res->status == 503 && res->body == "not stored")
            ++refused;
        else
            ADD_FAILURE() << res->status << " " << res->body;
    }
    EXPECT_EQ(refused, 5) << "the limit was never reached";
    EXPECT_GT(acknowledged.size(), 0u);
    // The server is stopped before the file is read, so nothing can still be written. It must end
    // with status 0 even after failed writes.
    EXPECT_EQ(server.terminate(), 0) << server.log();
    EXPECT_NE(server.log().find("cannot store"), std::string::npos) << server.log();

    std::string error;
    auto reader = RecordStore::open(path, false, error);
    ASSERT_TRUE(reader) << error;
    RecordStore::Rows rows;
    ASSERT_TRUE(
        reader->select("SELECT " + reader->fieldSql("r", "probe") + " FROM records r", {}, rows, error));
    std::set<std::string> stored;
    // A set would hide a post stored twice, so each insertion must be of a new value.
    for (const auto& row : rows)
        EXPECT_TRUE(stored.insert(row[0]).second) << "stored twice: " << row[0];
    EXPECT_EQ(stored, acknowledged);
}

TEST(ReportText, EscapesEveryControlAndBidirectionalCharacter) {
    // text and shown are strings with a length of their own, because one case holds a NUL, at
    // which a C string would end.
    struct Case {
        const char* name;
        std::string text;
        std::string shown;
    };
    // An escaped character is shown byte by byte, each as \x and two hex digits: U+202E is the
    // bytes e2 80 ae and becomes \xe2\x80\xae. U+00A0 stays, being just past the C1 range that
    // ends at U+009F. One literal is split before "2J" because C++ would read the 2 as a further
    // digit of the hex escape.
    const Case cases[] = {
        {"plain text and backslashes stay", R"(Türkçe \"ok\" 日本 🚽)", R"(Türkçe \"ok\" 日本 🚽)"},
        {"escape sequence", "\x1b[2J", "\\x1b[2J"},
        {"line break, tab and bell", "a\nb\tc\a", "a\\x0ab\\x09c\\x07"},
        {"NUL", std::string("a\0b", 3), "a\\x00b"},
        {"DEL", "a\x7f", "a\\x7f"},
        {"C1 control sequence introducer",
         "\xc2\x9b"
         "2J",
         "\\xc2\\x9b2J"},
        {"C1 next line", "\xc2\x85", "\\xc2\\x85"},
        {"no-break space is not C1", "\xc2\xa0", "\xc2\xa0"},
        {"right-to-left override", "a\u202eb", "a\\xe2\\x80\\xaeb"},
        {"left-to-right embedding", "\u202a", "\\xe2\\x80\\xaa"},
        {"right-to-left isolate", "\u2067", "\\xe2\\x81\\xa7"},
        {"pop directional isolate", "\u2069", "\\xe2\\x81\\xa9"},
        {"right-to-left mark", "\u200f", "\\xe2\\x80\\x8f"},
        {"left-to-right mark", "\u200e", "\\xe2\\x80\\x8e"},
        {"Arabic letter mark", "\u061c", "\\xd8\\x9c"},
        {"zero width joiner stays", "\u200d", "\u200d"},
        {"a byte that is not UTF-8", "a\xff", "a\\xff"},
        {"a character cut short", "a\xe2\x80", "a\\xe2\\x80"},
        {"an overlong form", "\xc0\xaf", "\\xc0\\xaf"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(ReportText::escaped(c.text), c.shown);
    }
}

TEST_F(SqliteFile, TheReportPrintsNoControlFromAStoredRecord) {
    std::string error;
    {
        auto store = RecordStore::open(path, true, error);
        ASSERT_TRUE(store) << error;
        // Controls go into the channel, a field's name and its value, as the report prints all
        // three.
        ASSERT_TRUE(store->add("pellinor_rate_us", "live\u202e", {{"x\xc2\x9b", "\u2066evil\x1b[2J\xc2\x85"}},
                               "2027-01-02 10:00:00", error));
    }
    // A table name no server would have stored, written by another program.
    ASSERT_TRUE(exec(path, "INSERT INTO records (tb, received, channel, fields) VALUES"
                           " (char(27) || '[31mred', '2027-01-02 11:00:00', 'live', '{}')"));
    int status = 0;
    const std::string printed = report(path, status);
    EXPECT_EQ(status, 0) << printed;
    // Line breaks are not in this list, since the report needs them between its own lines.
    for (const char* raw : {"\x1b", "\xc2\x9b", "\xc2\x85", "\u202e", "\u2066"})
        EXPECT_EQ(printed.find(raw), std::string::npos) << ReportText::escaped(raw) << "\n" << printed;
    // Finding no raw control would also hold if the report left the records out, so the escaped
    // forms must be there.
    EXPECT_NE(printed.find("\\x1b[31mred"), std::string::npos) << printed;
    EXPECT_NE(printed.find("live\\xe2\\x80\\xae"), std::string::npos) << printed;
}

TEST(ServerOptions, TheRecordsLiveInTheServersOwnDataFolderUnlessAnEarlierFileIsThere) {
    std::string pattern = (fs::temp_directory_path() / "sk-home-XXXXXX").string();
    ASSERT_NE(mkdtemp(pattern.data()), nullptr);
    const std::string home = pattern;
    // The value is copied at once because setenv may invalidate the pointer getenv gave. The
    // pointer itself is used later only to tell whether the variable was set.
    const char* saved = std::getenv("XDG_DATA_HOME");
    const std::string savedValue = saved ? saved : "";
    // The environment belongs to the whole process, so the old value has to be put back for the
    // tests that follow.
    setenv("XDG_DATA_HOME", home.c_str(), 1);
    const std::string wanted = home + "/stallkeeper-server/server-records.db";
    const std::string earlier = home + "/stallkeeper/server-records.db";
    struct Case {
        const char* name;
        bool earlierExists;
        bool wantedExists;
        std::string chosen;
        bool noted;
    };
    const Case cases[] = {
        {"a first start", false, false, wanted, false},
        {"only the earlier file", true, false, earlier, true},
        {"both files", true, true, wanted, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Both folders go before each case, so a folder that an earlier case or call made cannot
        // decide the choice.
        fs::remove_all(home + "/stallkeeper");
        fs::remove_all(home + "/stallkeeper-server");
        if (c.earlierExists) {
            fs::create_directories(home + "/stallkeeper");
            std::ofstream{earlier} << "x";
        }
        if (c.wantedExists) {
            fs::create_directories(home + "/stallkeeper-server");
            std::ofstream{wanted} << "x";
        }
        std::string note;
        EXPECT_EQ(ServerOptions::defaultDatabase(true, note), c.chosen);
        EXPECT_EQ(!note.empty(), c.noted) << note;
        if (c.noted) {
            EXPECT_NE(note.find(earlier), std::string::npos) << note;
            EXPECT_NE(note.find(wanted), std::string::npos) << note;
        }
        // Without an earlier file the check falls back to the root folder, which exists, so it
        // tests something only in the other cases.
        EXPECT_TRUE(fs::exists(c.earlierExists ? earlier : "/")); // the earlier file is never moved
        // The new folder must exist unless the earlier file was chosen. On a first start nothing
        // was there, so the call itself made it; with only the earlier file both sides are false,
        // as no unused folder may appear.
        EXPECT_EQ(fs::is_directory(home + "/stallkeeper-server"), !c.earlierExists || c.wantedExists);
    }
    // A variable that was unset is unset again, since setting it to an empty text would be a
    // different state.
    if (saved)
        setenv("XDG_DATA_HOME", savedValue.c_str(), 1);
    else
        unsetenv("XDG_DATA_HOME");
    fs::remove_all(home);
}

} // namespace
} // namespace sk::server
