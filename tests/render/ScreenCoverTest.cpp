#include "engine/backends/gl/ScreenCover.h"

#include <glm/gtc/matrix_transform.hpp>
#include <gtest/gtest.h>

#include <limits>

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
        Vec2 lo, hi;
        bool covers;
    };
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

TEST(ScreenCover, NothingCoversAScreenWithoutPixels) {
    EXPECT_FALSE(ScreenCover::covers(Mat4(1), Vec2(-100), Vec2(100), Vec2(0, 0)));
    EXPECT_FALSE(ScreenCover::covers(Mat4(1), Vec2(-100), Vec2(100), Vec2(50, -1)));
}

} // namespace
} // namespace sk
