/*
 * Feeds JSON text to the layout reader and checks both the layout it fills and the message it
 * gives on refusal. A good text sets the members it names and leaves the rest at their defaults. A
 * bad one returns false, names the faulty member by its path and leaves the caller's layout as it
 * was. The built-in layouts are read through the same kind of call, by ground number.
 */
#include "prefabs/LevelLayout.h"

#include <gtest/gtest.h>

#include <string>

namespace sk {
namespace {

TEST(LayoutReader, ReadsEveryMemberAndKeepsDefaultsForTheRest) {
    const std::string text = R"({
        "ground": 3, "name": "Test",
        "cameras": [{"position": [1, 2, 3], "euler": [40, 0, 0]}, {}],
        "stalls": [{"area": 1, "number": 4, "position": [2, 0, 6], "yaw": 180}],
        "spots": [{"position": [-1, 0, 0]}],
        "walkRows": [{"z": 1.5, "x": [-5, 5]}, {"z": 4, "y": 0.5, "x": [0]}],
        "exitPoints": [[-5, 0, -10]],
        "exitVolume": {"center": [0, 1, -10], "size": [10, 2, 3]},
        "decor": [{"name": "Wall", "position": [0, 1, 20], "size": [10, 2, 0.2], "color": "AABBCC"}]
    })";
    LevelLayout layout;
    std::string error;
    ASSERT_TRUE(readLevelLayout(text, layout, error)) << error;
    EXPECT_EQ(layout.ground, 3);
    ASSERT_EQ(layout.cameras.size(), 2u);
    EXPECT_EQ(layout.cameras[0].position, Vec3(1, 2, 3));
    // The empty second camera is compared with a fresh CameraPose instead of literal numbers, so
    // the test still holds if the default changes.
    EXPECT_EQ(layout.cameras[1].euler, LevelLayout::CameraPose{}.euler);
    ASSERT_EQ(layout.stalls.size(), 1u);
    EXPECT_EQ(layout.stalls[0].area, 1);
    EXPECT_EQ(layout.stalls[0].number, 4);
    EXPECT_FLOAT_EQ(layout.stalls[0].yaw, 180);
    // The only spot gives no area, which then reads as 0.
    EXPECT_EQ(layout.spots[0].area, 0);
    ASSERT_EQ(layout.walkRows.size(), 2u);
    // Every point of a row shares the row's z, so the level splits rows exactly as written.
    EXPECT_EQ(layout.walkRows[0][1], Vec3(5, 0, 1.5f));
    // A row's x list is spread into points: z 4, y 0.5 and x [0] give the one point (0, 0.5, 4).
    // The first row leaves y out and gets 0.
    EXPECT_EQ(layout.walkRows[1][0], Vec3(0, 0.5f, 4));
    EXPECT_EQ(layout.exitVolume.size, Vec3(10, 2, 3));
    EXPECT_EQ(layout.nextArea, LevelLayout{}.nextArea);
    EXPECT_EQ(layout.decor[0].color, "AABBCC");
}

struct BadLayout {
    const char* text;
    const char* error; // the start of the message: the member that could not be read
};

class LayoutReaderRefuses : public testing::TestWithParam<BadLayout> {};

// Several cases put a valid "name" before the fault. A reader that wrote into the caller's layout
// as it went would have replaced "untouched" by then.
TEST_P(LayoutReaderRefuses, NamesTheMemberAndLeavesTheLayoutAlone) {
    LevelLayout layout;
    layout.name = "untouched";
    std::string error;
    EXPECT_FALSE(readLevelLayout(GetParam().text, layout, error));
    // Only the start of the message is fixed, so the wording after it may change.
    EXPECT_EQ(error.rfind(GetParam().error, 0), 0u) << error;
    EXPECT_EQ(layout.name, "untouched");
}

// Paths count from 0, so stalls[1] is the second stall, and a fault in the root itself has an
// empty path before the colon. The number 1e300 is valid JSON but too large for a float, and
// 3000000000 is above the 32-bit limit of 2147483647.
INSTANTIATE_TEST_SUITE_P(
    Cases, LayoutReaderRefuses,
    testing::Values(BadLayout{"not json", "layout: not valid JSON"},
                    BadLayout{"[1, 2]", ": expected an object"},
                    BadLayout{R"({"name": "x", "stall": []})", "stall: unknown member"},
                    // A name spelt with escapes is shown without its control bytes.
                    BadLayout{R"({"\u001b[2J\u007f": 0})", "\\x1B[2J\\x7F: unknown member"},
                    BadLayout{R"({"name": "x", "stalls": [{"position": [1, 2]}]})", "stalls[0].position:"},
                    BadLayout{R"({"stalls": [{}, {"area": -1}]})", "stalls[1].area: must be 0 or more"},
                    BadLayout{R"({"stalls": [{"number": 1.5}]})", "stalls[0].number: expected an integer"},
                    BadLayout{R"({"spots": [{"position": [0, "a", 0]}]})",
                              "spots[0].position[1]: expected a number"},
                    BadLayout{R"({"cameras": [{"position": [0, 1e300, 0]}]})", "cameras[0].position[1]:"},
                    BadLayout{R"({"walkRows": [{"x": [1]}]})", "walkRows[0].z: missing"},
                    BadLayout{R"({"walkRows": [{"z": 1, "x": []}]})", "walkRows[0].x: a row needs"},
                    BadLayout{R"({"exitVolume": {"size": [1, 0, 1]}})", "exitVolume.size: every side"},
                    BadLayout{R"({"ground": 3000000000})", "ground: integer out of range"}));

// A parser that calls itself for each level could use up the stack on 100000 brackets, so the
// depth has to be refused before parsing begins.
TEST(LayoutReader, RefusesTextNestedTooDeepBeforeParsing) {
    const std::string deep = std::string(100000, '[') + std::string(100000, ']');
    LevelLayout layout;
    std::string error;
    EXPECT_FALSE(readLevelLayout(deep, layout, error));
    EXPECT_NE(error.find("nested"), std::string::npos);
}

TEST(LayoutReader, BuiltInLayoutsAreThereForGroundsOneToSix) {
    for (int g = 1; g <= 6; ++g) {
        LevelLayout layout;
        std::string error;
        ASSERT_TRUE(builtInLevelLayout(g, layout, error)) << g << ": " << error;
        EXPECT_EQ(layout.ground, g);
    }
    LevelLayout layout;
    std::string error;
    // 7 and 0 lie just outside the valid range. The layout call reports failure, while the text
    // call returns an empty text.
    EXPECT_FALSE(builtInLevelLayout(7, layout, error));
    EXPECT_TRUE(builtInLevelLayoutText(0).empty());
}

} // namespace
} // namespace sk
