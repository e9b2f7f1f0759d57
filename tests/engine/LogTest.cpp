/*
 * Checks how the log filters lines by level and how file sinks rotate, share one file and cope
 * with a path that cannot be opened. The level tests write through the global Log and read back
 * from memory sinks, which a local Sinks object registers and takes off again at scope end. The
 * file tests use FileLogSink directly, without Log, and compare what linesOf reads from disk with
 * the exact lines expected.
 */
#include "engine/core/Log.h"
#include "engine/core/FileLogSink.h"
#include "engine/core/MemoryLogSink.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

namespace sk {
namespace {

// Gives the lines without their breaks. A missing file gives an empty list, so a comparison fails
// with a readable difference instead of throwing.
std::vector<std::string> linesOf(const std::string& path) {
    std::vector<std::string> lines;
    std::ifstream in(path);
    for (std::string line; std::getline(in, line);)
        lines.push_back(line);
    return lines;
}

// A fresh folder of the test's own for its log files.
std::string freshFolder(const char* name) {
    const auto folder = std::filesystem::path(::testing::TempDir()) / name;
    // A file left by an earlier run, such as an old game.log.1, could otherwise reach the checks.
    // Removing a folder that does not exist is no error.
    std::filesystem::remove_all(folder);
    std::filesystem::create_directories(folder);
    return folder.string();
}

// Silences the console and takes its sinks off again, whatever the test's outcome.
struct Sinks {
    std::vector<std::shared_ptr<LogSink>> added;
    Sinks() { Log::setConsole(false); }
    // A sink left registered would go on receiving the lines of later tests. The console is
    // switched on, not set back to whatever it was before.
    ~Sinks() {
        for (auto& s : added)
            Log::removeSink(s);
        Log::setConsole(true);
    }
    // Returns the sink under its own type, so a test can register it and still call lines() on it.
    template <class T>
    std::shared_ptr<T> add(std::shared_ptr<T> sink, LogLevel lowest) {
        Log::addSink(sink, lowest);
        added.push_back(sink);
        return sink;
    }
};

TEST(LogLevels, EachSinkGetsTheLinesAtOrAboveItsLowestLevel) {
    struct Case {
        LogLevel lowest;
        std::vector<std::string> seen;
    };
    const Case cases[] = {
        {LogLevel::info, {"did", "lost", "misuse"}},
        {LogLevel::warning, {"lost", "misuse"}},
        {LogLevel::error, {"misuse"}},
    };
    Sinks sinks;
    std::vector<std::shared_ptr<MemoryLogSink>> memories;
    // All three sinks are registered before the first write, so each line is judged against three
    // lowest levels at once. memories[i] belongs to cases[i].
    for (const Case& c : cases)
        memories.push_back(sinks.add(std::make_shared<MemoryLogSink>(), c.lowest));
    Log::write("did");
    Log::warn("lost");
    Log::error("misuse");
    for (size_t i = 0; i < std::size(cases); ++i)
        EXPECT_EQ(memories[i]->lines(), cases[i].seen) << "sink from level " << int(cases[i].lowest);
}

TEST(LogLevels, ALineKeepsItsTextAtEveryLevel) {
    Sinks sinks;
    auto memory = sinks.add(std::make_shared<MemoryLogSink>(), LogLevel::info);
    Log::warn("Store: \"gameStr\" ü 3");
    Log::write("Store: \"gameStr\" ü 3", LogLevel::error);
    EXPECT_EQ(memory->lines(),
              (std::vector<std::string>{"Store: \"gameStr\" ü 3", "Store: \"gameStr\" ü 3"}));
}

TEST(FileLog, MovesAFullFileAsideAndStartsAFreshOne) {
    const std::string folder = freshFolder("sk_log_rotate");
    const std::string path = folder + "/game.log";
    {
        // Each line is 10 bytes with its break: the file reaches 30 bytes after three.
        FileLogSink sink(path, 30);
        ASSERT_TRUE(sink.isOpen());
        for (int i = 0; i < 7; ++i)
            sink.write("line " + std::to_string(i) + "...");
    }
    EXPECT_EQ(linesOf(path + ".1"), (std::vector<std::string>{"line 3...", "line 4...", "line 5..."}));
    EXPECT_EQ(linesOf(path), (std::vector<std::string>{"line 6..."}));
    EXPECT_FALSE(std::filesystem::exists(path + ".2"));
}

TEST(FileLog, TwoWritersOnOneFileKeepEveryLineWhole) {
    const std::string path = freshFolder("sk_log_two") + "/game.log";
    constexpr int linesEach = 400;
    // A long line: a writer that put it out in pieces would be caught between the other's lines.
    const std::string body(300, 'x');
    // Each thread opens a sink of its own on the same path. With the limit 0 all 800 lines are
    // expected in the one file.
    auto run = [&](char who) {
        FileLogSink sink(path, 0);
        for (int i = 0; i < linesEach; ++i)
            sink.write(std::string(1, who) + " " + std::to_string(i) + " " + body);
    };
    std::thread a(run, 'a');
    std::thread b(run, 'b');
    a.join();
    b.join();

    const std::vector<std::string> lines = linesOf(path);
    ASSERT_EQ(lines.size(), size_t(2 * linesEach));
    int next[2] = {0, 0};
    for (const std::string& line : lines) {
        ASSERT_TRUE(line.size() > body.size() && (line[0] == 'a' || line[0] == 'b')) << line.substr(0, 40);
        ASSERT_EQ(line.substr(line.size() - body.size()), body) << line.substr(0, 40);
        // Each writer's lines in its own order.
        const int who = line[0] - 'a';
        // For "a 17 xxx..." the size is 305, and 305 - 300 - 3 leaves the two characters "17" from
        // position 2.
        EXPECT_EQ(line.substr(2, line.size() - body.size() - 3), std::to_string(next[who]))
            << line.substr(0, 40);
        next[who] += 1;
    }
}

TEST(FileLog, ASecondWriterFollowsTheFirstOnesRotation) {
    const std::string path = freshFolder("sk_log_follow") + "/game.log";
    FileLogSink first(path, 30);
    // Opened before the rotation, so it starts on the file that the first writer later moves
    // aside.
    FileLogSink second(path, 30);
    for (int i = 1; i <= 3; ++i)
        first.write("first " + std::to_string(i) + "..");
    first.write("first 4..");  // the file is full: moved aside first
    second.write("second 1."); // into the fresh file, not the one moved aside
    EXPECT_EQ(linesOf(path + ".1"), (std::vector<std::string>{"first 1..", "first 2..", "first 3.."}));
    EXPECT_EQ(linesOf(path), (std::vector<std::string>{"first 4..", "second 1."}));
}

TEST(FileLog, AFolderThatCannotBeWrittenGivesNoSinkAndNoCrash) {
    FileLogSink sink("/nonexistent-folder-for-the-log/game.log");
    EXPECT_FALSE(sink.isOpen());
    // No expectation follows: coming back from the call is the check.
    sink.write("nowhere");
}

} // namespace
} // namespace sk
