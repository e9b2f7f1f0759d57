// The analytics hooks through the JSON-lines kit: what each event writes, and nothing while the remote
// switch is off.

#include "ReportingScene.h"

#include "engine/core/ScopedLogCapture.h"
#include "engine/services/JsonLinesAnalytics.h"
#include "services/KvPrefs.h"
#include "services/KvStatics.h"

#include <nlohmann/json.hpp>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <thread>
#include <unistd.h>

namespace sk::test {
namespace {

// A file that cannot be opened gives an empty vector, because the first getline already fails.
// With exceptions off, a malformed line is kept as a discarded value, so the size still equals the
// number of lines in the file and a caller can test each one.
std::vector<nlohmann::json> readLines(const std::string& path) {
    std::vector<nlohmann::json> lines;
    std::ifstream in(path);
    for (std::string line; std::getline(in, line);)
        lines.push_back(nlohmann::json::parse(line, nullptr, /*allow_exceptions=*/false));
    return lines;
}

struct Analytics : ::testing::Test {
    ScopedLogCapture log;
    std::string path;
    ReportingServices services{""};

    void SetUp() override {
        path = (std::filesystem::temp_directory_path() /
                ("sk-analytics-" + std::to_string(::getpid()) + "-" +
                 ::testing::UnitTest::GetInstance()->current_test_info()->name() + ".jsonl"))
                   .string();
        // The process id and test name keep tests running in parallel apart. The kit appends, so a
        // file left by an earlier process with the same id would add lines to the count.
        std::filesystem::remove(path);
        // Has to be in place before a test builds its ReportingScene, since the scene's start-up
        // already reports an event. The fixed clock lets whole lines be compared, time included.
        services.services.analytics =
            std::make_unique<JsonLinesAnalytics>(path, [] { return int64_t(1798000000); });
    }
    void TearDown() override { std::filesystem::remove(path); }
};

TEST_F(Analytics, GameLevelStartAndFinishAreLinesWithTimeLevelAndResult) {
    ReportingScene scene(services.services);
    scene.statics->levelStart(3);
    scene.statics->levelFinished(7, true, 0);
    const auto lines = readLines(path);
    // Two calls, three lines: the first, with no level, comes from the start-up the scene ran in
    // its constructor.
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_EQ(lines[0], nlohmann::json::parse(R"({"event":"gameStarted","time":1798000000,"level":""})"));
    EXPECT_EQ(lines[1], nlohmann::json::parse(R"({"event":"gameStarted","time":1798000000,"level":"3"})"));
    EXPECT_EQ(
        lines[2],
        nlohmann::json::parse(
            R"({"event":"gameFinished","time":1798000000,"level":"7","isLevelComplete":true,"score":0.0})"));
}

TEST_F(Analytics, NothingReachesTheKitWhileTheRemoteSwitchIsOff) {
    ReportingScene scene(services.services, /*start=*/false);
    scene.startUp();
    // Start-up writes a line of its own, so the file is removed after it and before the switch
    // goes off. From there the file's mere existence would show that an event got through.
    std::filesystem::remove(path);
    scene.prefs->gameJsonAds.isPublishertatics = 0;
    scene.statics->gameStart();
    scene.statics->levelStart(2);
    scene.statics->levelFinished(2, true, 0);
    EXPECT_FALSE(std::filesystem::exists(path));
}

TEST(JsonLinesAnalyticsFile, AnUnwritableFileIsNeverFatal) {
    ScopedLogCapture log;
    JsonLinesAnalytics kit("/nonexistent-folder/analytics.jsonl");
    kit.gameStarted("1");
    kit.gameFinished(true, 0, "1");
    EXPECT_FALSE(kit.healthy());
}

TEST(JsonLinesAnalyticsFile, GamesAppendingToOneFileKeepEveryLineWhole) {
    // A second game on the same data folder appends to the same file at the same time; lines longer
    // than a stdio buffer show whether one line can be split by the other writer's.
    const std::string path = (std::filesystem::temp_directory_path() /
                              ("sk-analytics-" + std::to_string(::getpid()) + "-shared.jsonl"))
                                 .string();
    std::filesystem::remove(path);
    constexpr int writers = 3;
    constexpr int events = 150;
    const std::string level(20000, 'x');
    std::vector<std::thread> games;
    // Each thread makes its own kit, so the writers share nothing but the path. The clock returns
    // the writer's number, which marks every line with who wrote it.
    for (int g = 0; g < writers; ++g)
        games.emplace_back([&path, &level, g] {
            JsonLinesAnalytics kit(path, [g] { return int64_t(g); });
            for (int i = 0; i < events; ++i)
                kit.gameStarted(level);
        });
    for (std::thread& game : games)
        game.join();
    const auto lines = readLines(path);
    std::filesystem::remove(path);
    ASSERT_EQ(lines.size(), size_t(writers * events));
    std::vector<int> perGame(writers, 0);
    for (const nlohmann::json& line : lines) {
        // Comes before the lookups below, because value() throws on anything that is not an
        // object.
        ASSERT_FALSE(line.is_discarded());
        ASSERT_EQ(line.value("level", ""), level);
        ++perGame[line.value("time", 0)];
    }
    // The total of 450 alone would accept 149 lines from one writer and 151 from another.
    EXPECT_EQ(perGame, std::vector<int>(writers, events));
}

} // namespace
} // namespace sk::test
