/*
 * Checks the geometry that tells whether a flat rectangle hides the whole screen, or a full-width
 * band of its rows, using plain numbers with no window or GL context. Rectangles come as two local
 * corners plus a model matrix, and rows count up from the bottom edge. The row range a bar yields
 * has the same low and high form as the bands from which the rows still open are worked out.
 */
#include "engine/backends/gl/ScreenCover.h"

#include <glm/gtc/matrix_transform.hpp>
#include <gtest/gtest.h>

#include <limits>
#include <vector>

namespace sk {
namespace {

TEST(ScreenCover, OnlyAnUnturnedRectangleOverEveryPixelCovers) {
    const Vec2 screen(540, 960);
    const Mat4 at0(1);
    const Mat4 centred = glm::translate(Mat4(1), Vec3(270, 480, 0));
    const float inf = std::numeric_limits<float>::infinity();
    struct Case {
        const char* what;
        Mat4 model;
        // Corners before the model matrix: centred, x from -270 to 270 moved by 270 spans 0 to
        // 540.
        Vec2 lo, hi;
        bool covers;
    };
    // Mirroring swaps the corners (x -270 lands on 540), so they must be put in order after the
    // transform. The slack lies between 0.001 and one pixel. Both turned rectangles are big enough
    // to hide the screen, yet any turn must be refused.
    const Case cases[] = {
        {"exactly the screen", at0, Vec2(0), screen, true},
        {"centred on its pivot", centred, Vec2(-270, -480), Vec2(270, 480), true},
        {"larger than the screen", at0, Vec2(-10), screen + Vec2(10), true},
        {"a canvas scale's rounding", at0, Vec2(0.001f), screen - Vec2(0.001f), true},
        {"a reference layout scaled to the screen", glm::scale(Mat4(1), Vec3(0.5f, 0.5f, 1)), Vec2(0),
         screen * 2.0f, true},
        {"mirrored", glm::scale(centred, Vec3(-1, 1, 1)), Vec2(-270, -480), Vec2(270, 480), true},
        {"at a depth", glm::translate(Mat4(1), Vec3(0, 0, 5)), Vec2(0), screen, true},
        {"a pixel short on the right", at0, Vec2(0), screen - Vec2(1, 0), false},
        {"a pixel short at the bottom", at0, Vec2(0, 1), screen, false},
        {"moved off by half the screen", glm::translate(Mat4(1), Vec3(270, 0, 0)), Vec2(0), screen, false},
        {"turned a little", glm::rotate(centred, 0.01f, Vec3(0, 0, 1)), Vec2(-400, -600), Vec2(400, 600),
         false},
        {"turned a quarter", glm::rotate(centred, 1.5707964f, Vec3(0, 0, 1)), Vec2(-600), Vec2(600), false},
        {"empty", at0, Vec2(0), Vec2(0), false},
        {"not a number", at0, Vec2(0), Vec2(std::numeric_limits<float>::quiet_NaN()), false},
        {"infinite", at0, Vec2(-inf), Vec2(inf), false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ScreenCover::covers(c.model, c.lo, c.hi, screen), c.covers) << c.what;
}

// The rectangle is ample here, so the refusal has to come from the screen's size.
TEST(ScreenCover, NothingCoversAScreenWithoutPixels) {
    EXPECT_FALSE(ScreenCover::covers(Mat4(1), Vec2(-100), Vec2(100), Vec2(0, 0)));
    EXPECT_FALSE(ScreenCover::covers(Mat4(1), Vec2(-100), Vec2(100), Vec2(50, -1)));
}

TEST(ScreenCover, AFullWidthBarGivesTheRowsItCovers) {
    const Vec2 screen(540, 960);
    struct Case {
        const char* what;
        Mat4 model;
        Vec2 lo, hi;
        bool spans;
        Vec2 rows;
    };
    // In the second case x runs from -30 to 570 and y from 0 to 80.
    const Case cases[] = {
        {"a top bar", Mat4(1), Vec2(0, 830), Vec2(540, 960), true, Vec2(830, 960)},
        {"wider than the screen, pivot centred", glm::translate(Mat4(1), Vec3(270, 40, 0)), Vec2(-300, -40),
         Vec2(300, 40), true, Vec2(0, 80)},
        {"a pixel short on the left", Mat4(1), Vec2(1, 0), Vec2(540, 80), false, Vec2(0)},
        {"turned", glm::rotate(Mat4(1), 0.01f, Vec3(0, 0, 1)), Vec2(0), Vec2(540, 80), false, Vec2(0)},
        {"no height", Mat4(1), Vec2(0, 50), Vec2(540, 50), false, Vec2(0)},
    };
    for (const Case& c : cases) {
        Vec2 rows(0);
        EXPECT_EQ(ScreenCover::spansWidth(c.model, c.lo, c.hi, screen, rows), c.spans) << c.what;
        // The rows mean something only when the bar spans the width.
        if (c.spans) {
            EXPECT_EQ(rows, c.rows) << c.what;
        }
    }
}

TEST(ScreenCover, OnlyBarsOnAnEdgeNarrowTheOpenRows) {
    struct Case {
        const char* what;
        std::vector<Vec2> bands;
        Vec2 open;
    };
    // In the stacked case 830 to 960 must lower the top first; only then does 800 to 830 touch it.
    // One pass in list order would stop at 830.
    const Case cases[] = {
        {"none", {}, Vec2(0, 960)},
        {"top and bottom", {{830, 960}, {0, 75}}, Vec2(75, 830)},
        // A bar in the middle hides a stripe, but the rows above and below it still show.
        {"in the middle", {{400, 500}}, Vec2(0, 960)},
        {"stacked, the outer one listed last", {{800, 830}, {830, 960}}, Vec2(0, 800)},
        {"beyond the edge", {{-20, 60}, {900, 2000}}, Vec2(60, 900)},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ScreenCover::openRows(c.bands, 960), c.open) << c.what;
    // Overlapping bars from both edges hiding every row: nothing is left open.
    const Vec2 hidden = ScreenCover::openRows({{0, 300}, {200, 700}, {650, 960}}, 960);
    // The exact pair depends on which bar is applied first, so only an empty range is required.
    EXPECT_GE(hidden.x, hidden.y);
}

} // namespace
} // namespace sk
