// The built program's autoplay end to end: from a stored state near the end of level 1 it finishes
// that level and plays level 2 through, taking the ad settings from the stand-in server; and its
// command line.

#include "engine/backends/sqlite/SqlitePrefStore.h"
#include "tests/data/TempDir.h"
#include "tests/driver/ProgramRun.h"

#include <nlohmann/json.hpp>

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace sk {
namespace {

using Json = nlohmann::ordered_json;
using test::ProgramRun;
using test::TempDir;

// What a shell command prints on standard output, and its exit status.
std::pair<std::string, int> shellOutput(const std::string& command) {
    std::string out;
    std::FILE* pipe = ::popen(command.c_str(), "r");
    if (!pipe)
        return {out, -1};
    char buffer[4096];
    for (size_t n; (n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0;)
        out.append(buffer, n);
    return {out, ::pclose(pipe)};
}

std::vector<Json> jsonLines(const std::string& text) {
    std::vector<Json> out;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);)
        out.push_back(Json::parse(line, nullptr, false));
    return out;
}

// Level 1 with everything open and 500 short of the finish (5000): the bot has to serve to end it.
std::string levelOneNearItsEnd() {
    Json s = Json::object();
    s["levelNumber"] = 1;
    s["gameTime"] = 100;
    s["toiletOpenType"] = {2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2};
    s["waitPointOpenType"] = {2, 2, 2, 2};
    s["moneyTotal"] = 4500;
    s["camerePositionIndex"] = 3;
    s["currentPersonCount_FinishedToilet"] = 9;
    s["currentPersonCount_Total"] = 12;
    return s.dump();
}

// A data folder where level 1 is near its end: a first start makes the player's records, then the
// level is laid out as if played for a while.
::testing::AssertionResult storeLevelOneNearItsEnd(const std::string& data) {
    std::filesystem::create_directories(data);
    const auto first =
        ProgramRun::run({"play", "--headless", "--server", "", "--data-dir", data}, "wait 0.5\nquit\n");
    if (first.exitCode != 0)
        return ::testing::AssertionFailure() << first.err;
    std::string error;
    auto store = SqlitePrefStore::open(data + "/prefs.db", error);
    if (!store)
        return ::testing::AssertionFailure() << error;
    if (!store->setString("lastLevel", levelOneNearItsEnd()))
        return ::testing::AssertionFailure() << "cannot store the level";
    return ::testing::AssertionSuccess();
}

TEST(AutoPlayProgram, FinishesTheStoredLevelAndTheNextWithVideosFromTheNextLevelOn) {
    TempDir dir;
    const std::string data = dir.file("data");
    ASSERT_TRUE(storeLevelOneNearItsEnd(data));

    const auto run =
        ProgramRun::run({"autoplay", "--levels", "2", "--seed", "1", "--data-dir", data, "--json"});
    ASSERT_EQ(run.exitCode, 0) << run.out << run.err;
    const std::vector<Json> rows = jsonLines(run.out);
    ASSERT_EQ(rows.size(), 2u) << run.out;
    for (size_t i = 0; i < rows.size(); ++i) {
        const Json& r = rows[i];
        SCOPED_TRACE(r.dump());
        EXPECT_EQ(r["level"], int(i) + 1);
        EXPECT_EQ(r["definition"], int(i) + 1);
        EXPECT_EQ(r["seed"], 1);
        EXPECT_EQ(r["videos"], "watch");
        EXPECT_EQ(r["finished"], true);
        EXPECT_EQ(r["withinLimit"], true);
        EXPECT_GT(r["served"].get<int>(), 0);
        EXPECT_LE(r["served"].get<int>() + r["lost"].get<int>(), r["arrived"].get<int>());
        EXPECT_GT(r["speed"].get<double>(), 0);
    }
    // Level 1 resumed with everything open: nothing to buy, the missing 500 earned by serving.
    EXPECT_EQ(rows[0]["boughtByMoney"], 0);
    EXPECT_EQ(rows[0]["spent"], 0);
    EXPECT_GE(rows[0]["earned"].get<int>(), 500);
    EXPECT_EQ(rows[0]["boughtByVideo"], 0) << "the server's video switch applies from the next level";
    // Level 2 from its start: bought out with money and videos, then finished (7000).
    EXPECT_GT(rows[1]["boughtByVideo"].get<int>(), 0) << "the shipped ad settings reached the game";
    EXPECT_GE(rows[1]["earned"].get<int>() - rows[1]["spent"].get<int>(), 7000);

    // It played on the stored state: the store now holds the level after the two it finished.
    std::string error;
    auto store = SqlitePrefStore::openReadOnly(data + "/prefs.db", error);
    ASSERT_TRUE(store) << error;
    const Json player = Json::parse(store->getString("gameStr"), nullptr, false);
    ASSERT_TRUE(player.is_object());
    EXPECT_EQ(player["levelNo"], 3);
}

TEST(AutoPlayProgram, AMovedProgramWithoutTheSourceTreePlaysTheSameRows) {
    // The program copied elsewhere and the source tree hidden from it (an empty folder mounted over
    // it in a namespace of its own), as on a machine that has only the program.
    if (shellOutput("unshare -rm true 2>/dev/null").second != 0)
        GTEST_SKIP() << "no user and mount namespaces here to hide the source tree";
    TempDir dir;
    const std::string moved = dir.file("stallkeeper");
    const std::string empty = dir.file("empty");
    std::filesystem::create_directories(empty);
    std::filesystem::copy_file(SK_PROGRAM, moved);
    std::filesystem::permissions(moved, std::filesystem::perms::owner_exec,
                                 std::filesystem::perm_options::add);
    // Level 1 near its end and level 2 from its start: the shipped settings switch videos on there.
    ASSERT_TRUE(storeLevelOneNearItsEnd(dir.file("here")));
    ASSERT_TRUE(storeLevelOneNearItsEnd(dir.file("away")));
    const auto args = [&dir](const std::string& data) {
        return " autoplay --levels 2 --seed 1 --json --data-dir '" + dir.file(data) + "' 2>" +
               dir.file("err");
    };

    const auto [here, hereCode] = shellOutput(std::string("'") + SK_PROGRAM + "'" + args("here"));
    ASSERT_EQ(hereCode, 0) << here;
    const auto [away, awayCode] =
        shellOutput("unshare -rm sh -c \"mount --bind '" + empty + "' '" + SK_SOURCE_DIR + "' && exec '" +
                    moved + "'" + args("away") + "\"");
    std::ifstream errIn(dir.file("err"));
    const std::string err((std::istreambuf_iterator<char>(errIn)), std::istreambuf_iterator<char>());
    ASSERT_EQ(awayCode, 0) << away << err;
    EXPECT_EQ(err, "");

    std::vector<Json> expected = jsonLines(here), got = jsonLines(away);
    ASSERT_EQ(expected.size(), 2u) << here;
    ASSERT_EQ(got.size(), expected.size()) << away;
    for (size_t i = 0; i < got.size(); ++i) {
        // Simulated seconds per wall-clock second: the only figure that depends on the machine.
        expected[i].erase("speed");
        got[i].erase("speed");
        EXPECT_EQ(got[i], expected[i]);
    }
}

TEST(AutoPlayProgram, CommandLineMistakesStopWithExitCodeTwoAndHelpExitsZero) {
    struct Case {
        std::vector<std::string> args;
        int code;
        const char* says;
    };
    const Case cases[] = {
        {{"autoplay", "--help"}, 0, "usage: stallkeeper autoplay"},
        {{"autoplay", "--videos", "sometimes"}, 2, "--videos takes watch, skip or never"},
        {{"autoplay", "--levels", "0"}, 2, "--levels takes a number from 1"},
        {{"autoplay", "--levels", "3x"}, 2, "--levels takes a number from 1"},
        {{"autoplay", "--seed", "-1"}, 2, "--seed takes a whole number"},
        {{"autoplay", "--data-dir="}, 2, "--data-dir needs a folder"},
        {{"autoplay", "--json=yes"}, 2, "--json takes no value"},
        {{"autoplay", "--data-dir", SK_PROGRAM}, 2, "is not a folder"},
        {{"autoplay", "--levles", "2"}, 2, "unknown option '--levles'"},
        {{"autoplay", "twelve"}, 2, "unexpected word 'twelve'"},
        {{"--help"}, 0, "stallkeeper autoplay"},
    };
    for (const Case& c : cases) {
        const auto r = ProgramRun::run(c.args);
        const std::string said = r.out + r.err;
        EXPECT_EQ(r.exitCode, c.code) << c.args.back() << ": " << said;
        EXPECT_NE(said.find(c.says), std::string::npos) << c.args.back() << ": " << said;
    }
}

} // namespace
} // namespace sk
