// The first-time guide's hand: which side of its target it lies on, so that it never covers the
// target, a bubble or label on screen, or a bar, and where its fingertip lands.
#include "flow/FirstTimeGuide.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace sk {
namespace {

using Side = FirstTimeGuide::Side;

// The comparisons are strict, so rectangles that share only an edge do not overlap. The hand needs
// this: its fingertip lies exactly on the target's edge.
bool overlaps(const ScreenRect& a, const ScreenRect& b) {
    return a.min.x < b.max.x && b.min.x < a.max.x && a.min.y < b.max.y && b.min.y < a.max.y;
}

const char* name(Side s) {
    switch (s) {
    case Side::Below:
        return "below";
    case Side::Right:
        return "right";
    case Side::Left:
        return "left";
    case Side::Above:
        break;
    }
    // Above is answered here, outside the switch, so every path returns a string.
    return "above";
}

TEST(GuideHand, TakesTheFirstSideClearOfTheScreenEdgesBarsAndLabels) {
    // A 390 x 844 screen, a hand 50 x 70 pixels, a target 40 x 40 in the middle.
    const ScreenRect screen{Vec2(0), Vec2(390, 844)};
    // Width, then length. A hand below the middle target covers x 175 to 225 and y 330 to 400; one
    // to its right is turned and covers x 220 to 290 and y 395 to 445.
    const Vec2 hand(50, 70);
    const ScreenRect middle{Vec2(180, 400), Vec2(220, 440)};
    // Lies across the place of a hand below the target, while the next one blocks the place to its
    // right. With both present only left and above remain, and left is tried first.
    const ScreenRect bubbleBelow{Vec2(170, 340), Vec2(260, 395)};
    const ScreenRect bubbleRight{Vec2(225, 380), Vec2(320, 460)};
    const ScreenRect bottomBar{Vec2(0), Vec2(390, 100)};
    struct Case {
        const char* what;
        ScreenRect target;
        std::vector<ScreenRect> avoid;
        // The side the hand lay on before. It is kept while it stays clear, so that the hand does
        // not jump about; otherwise the search starts again from below.
        Side previous;
        Side expected;
    };
    const std::vector<Case> cases = {
        {"nothing in the way: below, the bubble above the target stays clear",
         middle,
         {},
         Side::Below,
         Side::Below},
        {"a bubble under the target", middle, {bubbleBelow}, Side::Below, Side::Right},
        {"bubbles under and right of the target",
         middle,
         {bubbleBelow, bubbleRight},
         Side::Below,
         Side::Left},
        {"the bottom bar under a target low on the screen",
         ScreenRect{Vec2(180, 120), Vec2(220, 160)},
         {bottomBar},
         Side::Below,
         Side::Right},
        {"the right edge and a bubble under a target at the edge",
         ScreenRect{Vec2(350, 400), Vec2(385, 440)},
         {ScreenRect{Vec2(330, 300), Vec2(390, 394)}},
         Side::Below,
         Side::Left},
        {"a side still clear is kept though below is clear too", middle, {}, Side::Left, Side::Left},
        {"a side no longer clear is left",
         middle,
         {ScreenRect{Vec2(100, 390), Vec2(170, 450)}},
         Side::Left,
         Side::Below},
    };
    for (const Case& c : cases) {
        const Side side = FirstTimeGuide::chooseSide(c.target, hand, screen, c.avoid, c.previous);
        EXPECT_EQ(side, c.expected) << c.what << ": got " << name(side);
        // Rebuilds the rectangle the hand would cover on the chosen side, so the result is checked
        // by its geometry as well as by the expected side.
        const ScreenRect r = FirstTimeGuide::handRect(FirstTimeGuide::tipFor(c.target, side), hand, side);
        EXPECT_FALSE(overlaps(r, c.target)) << c.what << ": the hand covers its target";
        for (const ScreenRect& a : c.avoid)
            EXPECT_FALSE(overlaps(r, a)) << c.what << ": the hand covers what it should keep off";
        EXPECT_TRUE(r.min.x >= 0 && r.min.y >= 0 && r.max.x <= 390 && r.max.y <= 844) << c.what;
    }
}

TEST(GuideHand, WithNoSideClearTakesTheOneThatCoversLeast) {
    const ScreenRect screen{Vec2(0), Vec2(390, 844)};
    const ScreenRect target{Vec2(180, 400), Vec2(220, 440)};
    // Everything round the target is taken; only a sliver of the right side is free.
    const std::vector<ScreenRect> avoid = {
        ScreenRect{Vec2(0), Vec2(390, 399)}, ScreenRect{Vec2(0, 441), Vec2(390, 844)},
        ScreenRect{Vec2(0, 399), Vec2(179, 441)}, ScreenRect{Vec2(260, 399), Vec2(390, 441)}};
    // A hand on the right covers 70 x 50 = 3500 square pixels, of which 1820 are taken. On each of
    // the other sides more than 3400 are, so right is the least bad.
    EXPECT_EQ(FirstTimeGuide::chooseSide(target, Vec2(50, 70), screen, avoid, Side::Below), Side::Right);
}

// The target's middle is (120, 230), and the tip keeps one of these coordinates while the other
// moves to the edge. For the right side the tip is (140, 230), the 70 pixel length runs on to x =
// 210, and the 50 pixel width spreads 25 each way to y 205 and 255.
TEST(GuideHand, FingertipTouchesTheMiddleOfTheEdgeFacingTheHand) {
    const ScreenRect target{Vec2(100, 200), Vec2(140, 260)};
    const Vec2 hand(50, 70);
    struct Case {
        Side side;
        Vec2 tip;
        ScreenRect rect;
    };
    const std::vector<Case> cases = {
        {Side::Below, Vec2(120, 200), ScreenRect{Vec2(95, 130), Vec2(145, 200)}},
        {Side::Above, Vec2(120, 260), ScreenRect{Vec2(95, 260), Vec2(145, 330)}},
        // Turned: the hand's length runs across the screen.
        {Side::Right, Vec2(140, 230), ScreenRect{Vec2(140, 205), Vec2(210, 255)}},
        {Side::Left, Vec2(100, 230), ScreenRect{Vec2(30, 205), Vec2(100, 255)}},
    };
    for (const Case& c : cases) {
        const Vec2 tip = FirstTimeGuide::tipFor(target, c.side);
        EXPECT_EQ(tip, c.tip) << name(c.side);
        const ScreenRect r = FirstTimeGuide::handRect(tip, hand, c.side);
        EXPECT_EQ(r.min, c.rect.min) << name(c.side);
        EXPECT_EQ(r.max, c.rect.max) << name(c.side);
    }
}

} // namespace
} // namespace sk
