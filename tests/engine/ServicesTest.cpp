/*
 * Tests the small services around the engine: seeded random numbers, keyboard input and logging.
 * Random stands alone, input is read through a World whose frame call ends each press, and Log is
 * shared static state. The log tests therefore attach a capture or a sink for a limited time and
 * undo what they changed.
 */
#include "engine/core/FileLogSink.h"
#include "engine/core/Input.h"
#include "engine/core/Log.h"
#include "engine/core/Random.h"
#include "engine/core/ScopedLogCapture.h"
#include "engine/core/World.h"

#include <gtest/gtest.h>

#include <map>

namespace sk {
namespace {

TEST(Random, ASeedReproducesTheRun) {
    Random a(42), b(42), c(43);
    // Two different seeds can still agree on a single draw, so one difference anywhere in the 100
    // draws is enough.
    bool differs = false;
    for (int i = 0; i < 100; ++i) {
        const int x = a.range(0, 1000);
        EXPECT_EQ(x, b.range(0, 1000));
        differs |= x != c.range(0, 1000);
    }
    EXPECT_TRUE(differs);
}

TEST(Random, RangesStayInsideTheirBounds) {
    Random r(7);
    std::map<int, int> seen;
    for (int i = 0; i < 5000; ++i) {
        // The integer range leaves out its upper bound, giving -2 to 2, while the float range may
        // reach its upper bound.
        const int v = r.range(-2, 3);
        ASSERT_GE(v, -2);
        ASSERT_LT(v, 3);
        ++seen[v];
        const float f = r.range(1.5f, 2.5f);
        ASSERT_GE(f, 1.5f);
        ASSERT_LE(f, 2.5f);
        ASSERT_LT(r.index(4), 4u);
    }
    EXPECT_EQ(seen.size(), 5u); // every value comes up
    EXPECT_EQ(r.range(5, 5), 5);
    // An empty or reversed range returns the first argument instead of failing, and index(0)
    // likewise gives 0.
    EXPECT_EQ(r.range(5, 2), 5);
    EXPECT_EQ(r.index(0), 0u);
}

TEST(Input, PressedOnlyInTheFrameItWentDown) {
    World world;
    world.input().keyDown(Key::P);
    // The press is visible before any frame has run; the frame call is what clears it, while the
    // held state lasts until keyUp.
    EXPECT_TRUE(world.input().wasPressed(Key::P));
    world.frame(1.0f / 60);
    EXPECT_FALSE(world.input().wasPressed(Key::P));
    EXPECT_TRUE(world.input().isHeld(Key::P));
    world.input().keyUp(Key::P);
    EXPECT_FALSE(world.input().isHeld(Key::P));
}

TEST(Input, ATapWithinOneFrameStillCounts) {
    World world;
    world.input().tapKey(Key::O);
    EXPECT_TRUE(world.input().wasPressed(Key::O));
    // Though the key is already up again, it counts as held until the frame ends, so code polling
    // during that frame cannot miss it.
    EXPECT_TRUE(world.input().isHeld(Key::O));
    world.frame(1.0f / 60);
    EXPECT_FALSE(world.input().isHeld(Key::O));
    EXPECT_FALSE(world.input().wasPressed(Key::O));
}

TEST(Log, TextsReachTheMemorySinkUnchanged) {
    ScopedLogCapture capture;
    Log::write("Hata: seviye 3 \"x\" ü");
    ASSERT_EQ(capture.lines().size(), 1u);
    EXPECT_EQ(capture.lines()[0], "Hata: seviye 3 \"x\" ü");
}

TEST(Log, FileSinkAppendsLines) {
    const std::string path = ::testing::TempDir() + "/sk_log_test.txt";
    // The sink appends, so a file left by an earlier run would add lines to the result.
    std::remove(path.c_str());
    {
        auto sink = std::make_shared<FileLogSink>(path);
        ASSERT_TRUE(sink->isOpen());
        Log::addSink(sink);
        // Console output is a global switch; it is turned back on below, before the checks that
        // could end the test early.
        Log::setConsole(false);
        Log::write("one");
        Log::write("two");
        Log::removeSink(sink);
        Log::setConsole(true);
    }
    std::FILE* f = std::fopen(path.c_str(), "r");
    ASSERT_NE(f, nullptr);
    char buf[64] = {};
    // One byte of the buffer is kept back as a terminator; the expected text is 8 bytes long.
    const size_t n = std::fread(buf, 1, sizeof buf - 1, f);
    std::fclose(f);
    EXPECT_EQ(std::string(buf, n), "one\ntwo\n");
}

} // namespace
} // namespace sk
