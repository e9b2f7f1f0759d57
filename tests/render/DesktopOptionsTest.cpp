/*
 * Feeds argument lists to the options parser and window positions to the pointer mapping, then
 * compares what comes back. The parse helper joins the option tests: it hands borrowed views of
 * the words to a CommandLine and returns an empty optional, with a message in error, when the
 * words are refused. The pointer test is separate and runs a table of positions through
 * framebufferPointer.
 */
#include "app/desktop/DesktopOptions.h"
#include "app/desktop/PointerMapping.h"

#include <gtest/gtest.h>
#include <vector>

namespace sk {
namespace {

std::optional<DesktopOptions> parse(const std::vector<std::string>& args, std::string& error) {
    // The views borrow the characters held by args, so the caller's strings must live until the
    // parse returns.
    std::vector<std::string_view> words(args.begin(), args.end());
    return DesktopOptions::parse(CommandLine(std::move(words)), error);
}

TEST(DesktopOptions, ReadsTheWindowsOptionsAndThoseEveryProgramShares) {
    std::string error;
    // Values come in both spellings here, as the next word and after an equals sign, and plain
    // flags sit between them.
    auto o = parse({"--preview", "--data-dir", "/tmp/d", "--screenshot", "out.png", "--after=2.5", "--mute",
                    "--keep-running-unfocused", "--size", "720x1280", "--seed", "7", "--dev"},
                   error);
    // Stops the test on a refusal, since the lines below dereference the optional.
    ASSERT_TRUE(o) << error;
    EXPECT_TRUE(o->play.preview);
    EXPECT_EQ(o->play.dataDir, "/tmp/d");
    EXPECT_EQ(o->play.seed, 7u);
    EXPECT_TRUE(o->play.dev);
    EXPECT_TRUE(o->screenshot());
    EXPECT_EQ(o->screenshotPath, "out.png");
    EXPECT_DOUBLE_EQ(o->after, 2.5);
    EXPECT_TRUE(o->mute);
    EXPECT_TRUE(o->keepRunningUnfocused);
    EXPECT_EQ(o->width, 720);
    EXPECT_EQ(o->height, 1280);
    EXPECT_FALSE(o->play.headless);

    auto d = parse({}, error);
    ASSERT_TRUE(d);
    EXPECT_FALSE(d->play.preview) << "the game is the default scene";
    EXPECT_FALSE(d->play.dev);
    EXPECT_FALSE(d->play.seed);
    EXPECT_EQ(d->width, 540);
    EXPECT_EQ(d->height, 960);
    EXPECT_FALSE(d->screenshot());
    EXPECT_FALSE(d->mute);
    // Zero means that no count was given. An explicit --frames 0 is refused, so the two cannot be
    // confused.
    EXPECT_EQ(d->frames, 0);

    // Timing without a count runs a fixed number of frames, so it ends.
    auto t = parse({"--report-frame-time"}, error);
    ASSERT_TRUE(t);
    EXPECT_GT(t->frames, 0);
    // A count given by hand wins over the one that timing would choose, even with the timing flag
    // after it.
    EXPECT_EQ(parse({"--frames", "30", "--report-frame-time"}, error)->frames, 30);
}

// A script with a picture: the picture is saved when the script ends.
TEST(DesktopOptions, TakesAScriptWithAPictureAtItsEnd) {
    std::string error;
    auto o = parse({"--script", "s.txt", "--screenshot", "a.png", "--size", "390x844"}, error);
    ASSERT_TRUE(o) << error;
    EXPECT_EQ(o->play.scriptPath, "s.txt");
    EXPECT_TRUE(o->screenshot());
    EXPECT_EQ(o->screenshotPath, "a.png");
    EXPECT_EQ(o->frames, 0);
}

TEST(DesktopOptions, RefusesMalformedValues) {
    // Each row is one whole command line. Some hold well-formed numbers that are out of range,
    // such as 1e9 seconds or a width of 99999, and others hold options that are valid alone but
    // not together, such as --screenshot with --frames.
    const std::vector<std::vector<std::string>> cases = {
        {"--screenshot"},
        {"--screenshot", ""},
        {"--screenshot", "a.png", "--after"},
        {"--screenshot", "a.png", "--after", "-1"},
        {"--screenshot", "a.png", "--after", "nan"},
        {"--screenshot", "a.png", "--after", "2s"},
        {"--screenshot", "a.png", "--after", "1e9"},
        {"--after", "2"}, // no picture to take after it
        {"--frames", "0"},
        {"--frames", "ten"},
        {"--screenshot", "a.png", "--frames", "10"},
        {"--size", "540"},
        {"--size", "0x960"},
        {"--size", "540x960x3"},
        {"--size", "99999x960"},
        {"--font"},
        // Unknown or misspelt options, and stray words, are refused rather than ignored.
        {"--mutte"},
        {"--screnshot", "a.png"},
        {"-x"},
        {"plya"},
        {"--mute=yes"},
        {"--seed", "-1"},
        {"--seed", "12x"},
        {"--data-dir", ""},
        {"--script"},
        {"--script", "s.txt", "--frames", "10"},
        // The script says how long to play before the picture.
        {"--script", "s.txt", "--screenshot", "a.png", "--after", "2"},
        {"--script", "s.txt", "--after", "2"},
    };
    for (const auto& args : cases) {
        // Made afresh for each row, so that a message left by an earlier refusal cannot satisfy
        // the check that this one explained itself.
        std::string error;
        std::string joined;
        for (const auto& a : args)
            joined += a + " ";
        EXPECT_FALSE(parse(args, error)) << joined;
        EXPECT_FALSE(error.empty()) << joined;
    }
}

// Touches reach the engine in framebuffer pixels from the bottom left, whatever the screen's density.
TEST(PointerMapping, TurnsWindowUnitsFromTheTopIntoFramebufferPixelsFromTheBottom) {
    struct Case {
        const char* name;
        double x, y;
        glm::ivec2 window, framebuffer;
        Vec2 expected;
    };
    // With double density the scale is 1080 / 540 = 2, so x = 100 becomes 200 and y = 200 becomes
    // 1920 - 400 = 1520. A window of size zero gives no scale to divide by; the position then
    // counts as pixels already and only y is flipped, 960 - 20 = 940.
    const Case cases[] = {
        {"top left", 0, 0, {540, 960}, {540, 960}, {0, 960}},
        {"bottom right", 540, 960, {540, 960}, {540, 960}, {540, 0}},
        {"middle", 270, 480, {540, 960}, {540, 960}, {270, 480}},
        {"double density", 100, 200, {540, 960}, {1080, 1920}, {200, 1520}},
        {"no window size yet", 10, 20, {0, 0}, {540, 960}, {10, 940}},
    };
    for (const Case& c : cases) {
        const Vec2 p = framebufferPointer(c.x, c.y, c.window, c.framebuffer);
        EXPECT_FLOAT_EQ(p.x, c.expected.x) << c.name;
        EXPECT_FLOAT_EQ(p.y, c.expected.y) << c.name;
    }
}

} // namespace
} // namespace sk
