// The record store on both backends: batched posts acknowledged only once stored, the schema's
// versions, read-only opening, the summary's figures, and posts across a killed server.

#include "engine/services/FormBody.h"
#include "server/RecordStore.h"
#include "server/ReportServer.h"
#include "server/SummaryApi.h"
#include "tests/server/ServerProcess.h"
#include "tests/server/TempPostgres.h"

#include <gtest/gtest.h>
#include <httplib.h>
#include <nlohmann/json.hpp>
#include <sqlite3.h>

#include <atomic>
#include <condition_variable>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <thread>

namespace sk::server {
namespace {

namespace fs = std::filesystem;
using Fields = std::vector<std::pair<std::string, std::string>>;

// The parameter of the fixture: each test below runs once for each value.
enum class Backend { sqlite, postgres };

// Becomes the last part of the test's name, where the test library accepts only letters, digits
// and underscores.
std::string name(const ::testing::TestParamInfo<Backend>& info) {
    return info.param == Backend::sqlite ? "SQLite" : "PostgreSQL";
}

// A scratch folder and an empty database on the backend under test (PostgreSQL in a cluster of the
// test's own).
class StoreOnEachBackend : public ::testing::TestWithParam<Backend> {
  protected:
    void SetUp() override {
        std::string pattern = (fs::temp_directory_path() / "sk-store-XXXXXX").string();
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        folder = pattern;
        // For SQLite the location is a path to a file that does not exist yet; for PostgreSQL it
        // is a URL. The tests hand either to the same open call, and only steps that go around the
        // store ask which backend it is.
        if (GetParam() == Backend::sqlite) {
            location = folder + "/records.db";
            return;
        }
        // Skipping in SetUp keeps the test's body from running, while TearDown still runs and
        // removes the folder.
        if (test::TempPostgres::binaries().empty())
            GTEST_SKIP() << "PostgreSQL is not installed (scripts/setup installs it): case not run";
        cluster = std::make_unique<test::TempPostgres>();
        ASSERT_TRUE(cluster->ok()) << cluster->why();
        database = cluster->createDatabase();
        ASSERT_FALSE(database.empty());
        location = cluster->url(database);
    }
    void TearDown() override {
        // Lets go of the cluster before the folder is removed. On SQLite the pointer is null and
        // this does nothing.
        cluster.reset();
        fs::remove_all(folder);
    }

    // Returns null when opening fails. An ASSERT cannot be used in a function that returns a
    // value, so the failure is only recorded here and the caller must check the pointer before
    // using it.
    std::unique_ptr<RecordStore> open(bool create = true) {
        std::string error;
        auto store = RecordStore::open(location, create, error);
        EXPECT_TRUE(store) << error;
        return store;
    }

    // The stored records whose field `probe` is set: probe value -> times stored.
    std::map<std::string, int> probes() {
        std::map<std::string, int> seen;
        // A connection of its own, opened without the right to create, sees only what has been
        // committed.
        auto reader = open(false);
        if (!reader)
            return seen;
        RecordStore::Rows rows;
        std::string error;
        // fieldSql gives the expression that reads the field from a row of alias r, so one query
        // text serves both backends.
        EXPECT_TRUE(
            reader->select("SELECT " + reader->fieldSql("r", "probe") + " FROM records r", {}, rows, error))
            << error;
        // Counts rather than collects, so that a post stored twice shows up as 2.
        for (const auto& row : rows)
            ++seen[row[0]];
        return seen;
    }

    std::string folder;
    std::string location;
    std::string database;
    std::unique_ptr<test::TempPostgres> cluster;
};

TEST_P(StoreOnEachBackend, EveryAcknowledgedPostIsStoredWithItsFieldsInOrder) {
    auto store = open();
    ASSERT_TRUE(store);
    // Another connection reads: what was acknowledged has committed, not just reached the writer.
    constexpr int threads = 8, each = 50;
    // Eight threads add to this counter at once, so it has to be atomic.
    std::atomic<int> acknowledged{0};
    std::vector<std::thread> posters;
    for (int t = 0; t < threads; ++t)
        posters.emplace_back([&, t] {
            // Each post gets a number of its own: thread 2 at i = 7 sends 2 * 50 + 7 = 107, so
            // together the threads cover 0 to 399 without overlap.
            for (int i = 0; i < each; ++i) {
                std::string error;
                if (store->add(
                        "pellinor_rate_us", "live",
                        {{"star_count", "5"}, {"probe", std::to_string(t * each + i)}, {"a", "Türkçe"}},
                        "2027-01-02 10:00:00", error))
                    ++acknowledged;
            }
        });
    for (auto& p : posters)
        p.join();
    EXPECT_EQ(acknowledged, threads * each);
    const auto seen = probes();
    // 400 different numbers, each found once below, leave no room for a lost, doubled or foreign
    // record.
    EXPECT_EQ(seen.size(), size_t(threads * each));
    for (const auto& [probe, times] : seen)
        EXPECT_EQ(times, 1) << probe;

    const auto rows = store->last(1);
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0].channel, "live");
    // rfind from position 0 tests how the text starts. Which thread's post came last is not known,
    // so the comparison stops before the probe's value; it still shows that star_count stayed
    // ahead of probe.
    EXPECT_EQ(rows[0].fieldsJson.rfind(R"({"star_count":"5","probe":")", 0), 0u) << rows[0].fieldsJson;
    const auto counts = store->countsPerTableAndDay();
    // All posts share one table and one day, so they must fall into a single group of 400.
    ASSERT_EQ(counts.size(), 1u);
    EXPECT_EQ(counts[0].day, "2027-01-02");
    EXPECT_EQ(counts[0].count, threads * each);
}

TEST_P(StoreOnEachBackend, ABurstOfPostsIsStoredInTheOrderQueuedWithEachRowsOwnFields) {
    auto store = open();
    ASSERT_TRUE(store);
    // Queued without waiting, so the writer takes them in batches larger than one statement's rows.
    constexpr int posts = 300;
    // What could end a value early in a statement's text or a list of values.
    const std::string odd = "a\"b\\c{d},e NULL ' \n";
    // Guards both counters, since the callbacks may run on another thread than the one that waits.
    std::mutex mutex;
    std::condition_variable answered;
    int stored = 0, done = 0;
    // The fields vary with i so that values landing in a neighbour's row would be noticed: i = 9
    // is live, has the level "xx" and the second 19. Level is empty at multiples of 7, and 10 + i
    // % 50 stays between 10 and 59, so the second has two digits.
    for (int i = 0; i < posts; ++i)
        store->append({"pellinor_game_playing",
                       i % 2 ? "live" : "development",
                       {{"probe", std::to_string(i)},
                        {"level", std::string(std::size_t(i % 7), 'x')},
                        {"note", odd + std::to_string(i)}},
                       "2027-01-02 10:00:" + std::to_string(10 + i % 50)},
                      [&](bool ok) {
                          std::lock_guard lock(mutex);
                          // Adds 1 for a stored post and 0 for a refused one, while done counts
                          // both, so a refusal ends the wait and fails the check after it.
                          stored += ok;
                          ++done;
                          answered.notify_all();
                      });
    {
        std::unique_lock lock(mutex);
        // The condition is tested before sleeping and after each wake-up, so answers that came
        // before this line are not missed. The time limit keeps a lost callback from hanging the
        // test.
        ASSERT_TRUE(answered.wait_for(lock, std::chrono::seconds(20), [&] { return done == posts; }));
    }
    EXPECT_EQ(stored, posts);
    // Asks for one more than was posted, so a surplus record would make 301 rows instead of
    // passing unseen.
    const auto rows = store->last(posts + 1);
    ASSERT_EQ(rows.size(), std::size_t(posts));
    for (int i = 0; i < posts; ++i) {
        // Newest first: the last queued has the highest id.
        const StoredRow& row = rows[std::size_t(posts - 1 - i)];
        SCOPED_TRACE(i);
        // In the stored text the quote and the backslash of the odd value are escaped and the line
        // break is written as \n, while the braces, comma, NULL and single quote stay as they
        // were.
        EXPECT_EQ(row.fieldsJson, R"({"probe":")" + std::to_string(i) + R"(","level":")" +
                                      std::string(std::size_t(i % 7), 'x') +
                                      R"(","note":"a\"b\\c{d},e NULL ' \n)" + std::to_string(i) + R"("})");
        EXPECT_EQ(row.channel, i % 2 ? "live" : "development");
        EXPECT_EQ(row.received, "2027-01-02 10:00:" + std::to_string(10 + i % 50));
        // The row at posts - i belongs to post i - 1, so ids must rise in the order queued. For i
        // = 0 that index would be 300, one past the end.
        if (i > 0) {
            EXPECT_GT(row.id, rows[std::size_t(posts - i)].id);
        }
    }
}

// Covers two states: a database without tables, which must be refused and left as it was, and one
// with the schema in place, which may be read but takes no posts.
TEST_P(StoreOnEachBackend, AReadOnlyStoreCreatesNothingAndTakesNoPosts) {
    std::string error;
    if (GetParam() == Backend::sqlite)
        std::ofstream{location}; // an empty file: a database without tables
    EXPECT_FALSE(RecordStore::open(location, false, error));
    EXPECT_NE(error.find("holds no records table"), std::string::npos) << error;
    if (GetParam() == Backend::sqlite) {
        // The file must still have no bytes; creating even one table would have given it a header
        // and pages.
        EXPECT_EQ(fs::file_size(location), 0u);
    } else {
        std::string out;
        ASSERT_TRUE(
            cluster->sql(database, "SELECT count(*) FROM pg_tables WHERE schemaname = 'public'", out));
        // The answer is the text the query prints, with its line break.
        EXPECT_EQ(out, "0\n");
    }

    // Opens with the right to create, which sets up the schema, and closes again at once, so the
    // reader below finds an empty records table.
    open().reset();
    auto reader = open(false);
    ASSERT_TRUE(reader);
    EXPECT_FALSE(reader->add("pellinor_rate_us", "live", {}, "2027-01-02 10:00:00", error));
    // Both start as the opposite of what is expected, so a callback that is not run fails the
    // checks too.
    bool answered = false, stored = true;
    reader->append({"pellinor_rate_us", "live", {}, "2027-01-02 10:00:00"}, [&](bool ok) {
        answered = true;
        stored = ok;
    });
    // Read right after append without waiting: a store that takes no posts has to answer within
    // the call itself.
    EXPECT_TRUE(answered);
    EXPECT_FALSE(stored);
    // A refusal must leave nothing behind, so neither the added nor the appended record may be
    // found.
    EXPECT_TRUE(reader->last(10).empty());
}

TEST_P(StoreOnEachBackend, TheSchemaCarriesItsVersionAndANewerOneIsNotServed) {
    auto store = open();
    ASSERT_TRUE(store);
    RecordStore::Rows rows;
    std::string error;
    ASSERT_TRUE(store->select("SELECT version FROM schema_version", {}, rows, error)) << error;
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0][0], "2");
    store.reset();
    // Opening again changes nothing.
    store = open();
    ASSERT_TRUE(store->select("SELECT version FROM schema_version", {}, rows, error)) << error;
    // One row again: an opening that wrote its version a second time would make two.
    EXPECT_EQ(rows.size(), 1u);
    store.reset();

    // The version is changed with plain SQL while no store is open, so the next opening is the
    // first to meet it.
    if (GetParam() == Backend::sqlite) {
        sqlite3* db = nullptr;
        ASSERT_EQ(sqlite3_open(location.c_str(), &db), SQLITE_OK);
        sqlite3_exec(db, "UPDATE schema_version SET version = 99", nullptr, nullptr, nullptr);
        sqlite3_close(db);
    } else {
        std::string out;
        ASSERT_TRUE(cluster->sql(database, "UPDATE schema_version SET version = 99", out)) << out;
    }
    // Even an opening with the right to create must refuse, rather than work on a schema that it
    // does not know.
    EXPECT_FALSE(RecordStore::open(location, true, error));
    EXPECT_NE(error.find("newer than this server's"), std::string::npos) << error;
}

// Records as the game posts them, of four players over two days.
void postFixture(RecordStore& store) {
    struct Post {
        const char* table;
        const char* received;
        Fields fields;
    };
    // Builds an app opening. The count decides how the player is seen: "1" makes him new, a higher
    // count returning.
    const auto opening = [](const char* player, const char* count) {
        return Fields{{"vl_platform", "Linux"}, {"vl_user_local_id", player}, {"vl_acilis_sayisi", count}};
    };
    // Builds a game event from its code and level. The other fields are the same for each event
    // and do not tell the players apart.
    const auto event = [](const char* player, const char* code, const char* level) {
        return Fields{{"extra_type", code},
                      {"extra_value", level},
                      {"extra_value2", "3"},
                      {"extra_info", "x"},
                      {"vl_user_local_id", player}};
    };
    const auto rating = [](const char* stars) {
        return Fields{{"star_count", stars}, {"vl_user_local_id", "p1"}};
    };
    // The rows are in order of time within each day, which matters because a purchase is put on
    // the level its player last started. They include some that must not count: an opening without
    // a player, a level start at "x" and a rating of "many".
    const Post posts[] = {
        {"pellinor_app_opening", "2027-01-01 09:10:00", opening("p1", "1")},
        {"pellinor_app_opening", "2027-01-01 10:20:00", opening("p2", "5")},
        {"pellinor_app_opening", "2027-01-02 10:00:00", opening("p1", "2")},
        {"pellinor_app_opening", "2027-01-02 10:05:00", opening("p3", "1")},
        {"pellinor_app_opening", "2027-01-02 10:06:00", opening("p3", "2")},
        {"pellinor_app_opening", "2027-01-02 10:30:00", opening("p2", "6")},
        {"pellinor_app_opening",
         "2027-01-02 10:31:00",
         {{"vl_acilis_sayisi", "1"}}}, // no player: not counted
        {"pellinor_game_completed", "2027-01-02 10:01:00", event("p1", "0", "1")},
        {"pellinor_game_playing", "2027-01-02 10:02:00", event("p1", "11", "1")},
        {"pellinor_game_playing", "2027-01-02 10:03:00", event("p1", "21", "1")},
        {"pellinor_game_completed", "2027-01-02 10:04:00", event("p1", "1", "1")},
        {"pellinor_game_completed", "2027-01-02 10:05:00", event("p1", "0", "2")},
        // The level's own reports say level 1: the player is on level 2 by its last level start.
        {"pellinor_game_playing", "2027-01-02 10:06:00", event("p1", "12", "1")},
        {"pellinor_game_playing", "2027-01-02 10:07:00", event("p1", "22", "1")},
        {"pellinor_game_playing", "2027-01-02 10:08:00", event("p1", "41", "1")},
        {"pellinor_game_completed", "2027-01-02 10:09:00", event("p2", "2", "1")},
        {"pellinor_game_completed", "2027-01-02 10:10:00", event("p2", "0", "1")},
        {"pellinor_game_completed", "2027-01-02 10:11:00", event("p3", "0", "1")},
        {"pellinor_game_completed", "2027-01-02 10:12:00", event("p3", "0", "x")},
        // No level start of its own seen: its level field counts.
        {"pellinor_game_playing", "2027-01-02 10:13:00", event("p4", "11", "1")},
        {"pellinor_ads_showing", "2027-01-02 10:14:00", {{"level_no", "1"}, {"ads_info", ""}}},
        {"pellinor_ads_showing", "2027-01-02 10:15:00", {{"level_no", "2"}, {"ads_info", ""}}},
        {"pellinor_ads_showing", "2027-01-02 10:16:00", {{"level_no", "1"}, {"ads_info", ""}}},
        {"pellinor_rate_us", "2027-01-02 10:17:00", rating("-2")},
        {"pellinor_rate_us", "2027-01-02 10:18:00", rating("-1")},
        {"pellinor_rate_us", "2027-01-02 10:19:00", rating("-1")},
        {"pellinor_rate_us", "2027-01-02 10:20:00", rating("5")},
        {"pellinor_rate_us", "2027-01-02 10:21:00", rating("0")},
        {"pellinor_rate_us", "2027-01-02 10:22:00", rating("many")},
    };
    for (const Post& p : posts) {
        std::string error;
        // An ASSERT in a helper leaves only the helper, so after a failure here the calling test
        // goes on with part of the fixture.
        ASSERT_TRUE(store.add(p.table, "live", p.fields, p.received, error)) << error;
    }
}

TEST_P(StoreOnEachBackend, TheSummaryCountsWhatTheGamePosted) {
    auto store = open();
    ASSERT_TRUE(store);
    postFixture(*store);
    const SummaryApi api(*store, "t0ken");
    struct Case {
        const char* by;
        const char* openings;
    };
    // Players are counted once in each period. On 2 January p3 opens twice, with counts 1 and 2,
    // and is one new player, not also a returning one; p1 and p2 are the two returning. By hour, 1
    // January splits into p1 at 09:00 and p2 at 10:00.
    const Case cases[] = {
        {"day", R"([{"t":"2027-01-01","new":1,"returning":1},{"t":"2027-01-02","new":1,"returning":2}])"},
        {"hour",
         R"([{"t":"2027-01-01 09:00","new":1,"returning":0},{"t":"2027-01-01 10:00","new":0,"returning":1},)"
         R"({"t":"2027-01-02 10:00","new":1,"returning":2}])"},
    };
    // The grouping changes the openings alone; the other figures must be the same for both.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.by);
        std::string json, error;
        ASSERT_TRUE(api.summary(c.by, json, error)) << error;
        // Comparing parsed values makes spacing and the order of keys irrelevant.
        const auto summary = nlohmann::json::parse(json);
        EXPECT_EQ(summary["by"], c.by);
        EXPECT_EQ(summary["openings"], nlohmann::json::parse(c.openings));
        // Level 1 was started by p1, p2 and p3, level 2 by p1 alone. p4 sent no level start and so
        // is missing here.
        EXPECT_EQ(summary["funnel"],
                  nlohmann::json::parse(R"([{"level":1,"players":3},{"level":2,"players":1}])"));
        // Level 1 has two money purchases, code 11 from p1 and from p4, and one by video, code 21.
        // Codes 12 and 22 say level 1 but count for level 2, which p1 had started before. Code 41
        // adds to neither column.
        EXPECT_EQ(summary["purchases"], nlohmann::json::parse(R"([{"level":1,"money":2,"video":1},)"
                                                              R"({"level":2,"money":1,"video":1}])"));
        EXPECT_EQ(summary["ads"],
                  nlohmann::json::parse(R"({"interstitial":{"completed":null,"skipped":null,"failed":null},)"
                                        R"("rewarded":{"completed":3,"skipped":null,"failed":null}})"));
        EXPECT_EQ(summary["adRequests"], 3);
        // The code gives the outcome: -2 is never, -1 is later, and 0 or more is a like with that
        // number. Of the six ratings five are counted, as "many" is no number.
        EXPECT_EQ(summary["rating"], nlohmann::json::parse(R"([{"outcome":"never","count":1},)"
                                                           R"({"outcome":"later","count":2},)"
                                                           R"({"outcome":"like 0","count":1},)"
                                                           R"({"outcome":"like 5","count":1}])"));
    }
}

// Both values go into each post body as kv[], in this order.
const std::array<std::string, 2> agreed{"31847", "60592"};

// The number is stored in the field that probes() reads back, which ties an answer to its record.
std::string postBody(int probe) {
    FormBody form;
    form.add("tb", "pellinor_rate_us").add("names[]", "star_count").add("values[]", "4");
    form.add("names[]", "probe").add("values[]", std::to_string(probe));
    form.add("kv[]", agreed[0]).add("kv[]", agreed[1]);
    return form.encoded();
}

// Kills the server in the middle of a load from six threads and then reads its database. Only
// posts answered 200 before the kill are promised to be there.
TEST_P(StoreOnEachBackend, AKilledServerLosesNoAcknowledgedPost) {
    open().reset(); // the schema in place, as a running server would have it
    test::ServerProcess server(SK_SERVER_BINARY, {"--port", "0", "--db", location}, folder + "/server.log");
    ASSERT_GT(server.port(), 0) << server.log();
    constexpr int threads = 6, each = 60;
    std::mutex mutex;
    std::set<std::string> acknowledged;
    std::atomic<int> answered{0};
    std::vector<std::thread> posters;
    for (int t = 0; t < threads; ++t)
        posters.emplace_back([&, t] {
            // A client for each thread, so the posts run side by side instead of queueing on one
            // connection.
            httplib::Client client("127.0.0.1", server.port());
            client.set_connection_timeout(2);
            // The loop goes on after the kill; the remaining posts then fail, which is expected
            // and not reported.
            for (int i = 0; i < each; ++i) {
                const int probe = t * each + i;
                const auto res =
                    client.Post(ReportServer::livePath, postBody(probe), "application/x-www-form-urlencoded");
                // The result is empty when no answer came, so it is tested before its status. Such
                // a post may or may not have been stored.
                if (res && res->status == 200) {
                    std::lock_guard lock(mutex);
                    acknowledged.insert(std::to_string(probe));
                }
                // Counts failed posts too, so the wait below ends even if the server stops
                // answering.
                ++answered;
            }
        });
    // Waits for 120 of the 360 posts, so the kill falls while the threads are still sending.
    while (answered < threads * each / 3)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    server.kill();
    for (auto& p : posters)
        p.join();
    // The two checks prove that the kill came midway: with no acknowledged post, or with all of
    // them, the test would show nothing.
    ASSERT_GT(acknowledged.size(), 0u);
    EXPECT_LT(acknowledged.size(), size_t(threads * each)) << "the kill came after the load";
    const auto stored = probes();
    // Checked in one direction only. A record may have been committed just before the kill without
    // its answer getting out, so more may be stored than was acknowledged.
    for (const auto& probe : acknowledged) {
        const auto found = stored.find(probe);
        EXPECT_TRUE(found != stored.end() && found->second == 1) << "acknowledged post " << probe;
    }
    for (const auto& [probe, times] : stored)
        EXPECT_EQ(times, 1) << probe;
}

TEST_P(StoreOnEachBackend, TheReportCommandReadsEitherBackend) {
    {
        auto store = open();
        ASSERT_TRUE(store);
        std::string error;
        ASSERT_TRUE(
            store->add("pellinor_rate_us", "live", {{"star_count", "2"}}, "2027-01-02 10:00:00", error));
    }
    // The quotes keep the shell from reading characters that a database URL may hold, such as ? or
    // &.
    const std::string command = std::string(SK_SERVER_BINARY) + " report --db '" + location + "' 2>&1";
    FILE* pipe = popen(command.c_str(), "r");
    ASSERT_TRUE(pipe);
    std::string out;
    char buffer[4096];
    size_t n;
    while ((n = fread(buffer, 1, sizeof buffer, pipe)) > 0)
        out.append(buffer, n);
    // pclose gives the raw wait status, which is 0 only for a normal exit with status 0.
    EXPECT_EQ(pclose(pipe), 0) << out;
    // The exact spaces before the 1 and the line break after it pin the count, so 11 or 10 would
    // not match.
    EXPECT_NE(out.find("2027-01-02  pellinor_rate_us           1\n"), std::string::npos) << out;
    EXPECT_NE(out.find(R"(live  pellinor_rate_us  {"star_count":"2"})"), std::string::npos) << out;
}

// Holds the store's own JSON writer to the output of the JSON library, case by case, without
// opening a database.
TEST(StoredFields, AreWrittenAsTheJsonLibraryWritesThem) {
    struct Case {
        const char* name;
        Fields fields;
    };
    // The text of control characters is given its length, 11, because it holds a NUL in the
    // middle. With a name given twice, the library keeps the first place and the last value: n, m,
    // n with 1, 2, 3 becomes {"n":"3","m":"2"}.
    const Case cases[] = {
        {"none", {}},
        {"plain", {{"star_count", "5"}, {"vl_platform", "Linux"}}},
        {"quotes and backslashes", {{"a\"b", "c\\d\"\\"}}},
        {"control characters", {{"ctl", std::string("\x01\x1f\b\f\n\r\t\0end", 11)}}},
        {"DEL and multibyte text", {{"t", "\x7f Türkçe \xe2\x80\xae \xf0\x9f\x9a\xbd"}}},
        {"empty value", {{"e", ""}}},
        // Not what the form check lets through, but stored all the same.
        {"broken UTF-8", {{"bad", "a\xff\xc3"}, {"\xe2\x82", "x"}}},
        {"a name twice", {{"n", "1"}, {"m", "2"}, {"n", "3"}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Starts as an empty object, since a value left unset would be written as null instead of
        // {} when there are no fields.
        nlohmann::ordered_json object = nlohmann::ordered_json::object();
        for (const auto& [name, value] : c.fields)
            object[name] = value;
        // -1 asks for one line without spaces, and false leaves multibyte characters as they are.
        // The replace handler writes U+FFFD for broken UTF-8, where the default would throw.
        EXPECT_EQ(RecordStore::fieldsJson(c.fields),
                  object.dump(-1, ' ', false, nlohmann::ordered_json::error_handler_t::replace));
    }
}

// Without this the parameterised tests would not run; it makes one run for each backend, named by
// the function above.
INSTANTIATE_TEST_SUITE_P(Backends, StoreOnEachBackend, ::testing::Values(Backend::sqlite, Backend::postgres),
                         name);

} // namespace
} // namespace sk::server
