/*
 * Runs tweens in a small world and compares positions, rotations, scales, colours and plain values
 * with points worked out by hand. A tween is made through a Tweens maker, usually given a
 * completion callback, then driven by world.advance or world.frame, after which the animated value
 * and the tween handle are read. Mid-flight expectations rest on the easing t * (2 - t), so half
 * the time means three quarters of the way. End values are mostly compared exactly, values on the
 * way with a tolerance. The second half is mainly about tweens that end early, through kills,
 * destroyed targets, a gone world or exceptions.
 */
#include "engine/core/Log.h"
#include "engine/core/ScopedLogCapture.h"
#include "engine/core/World.h"
#include "engine/scene/Material.h"
#include "engine/tween/TweenManager.h"
#include "engine/tween/Tweens.h"
#include "engine/ui/UIImage.h"
#include "engine/ui/UIRect.h"
#include "engine/ui/UIText.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

namespace sk {
namespace {

constexpr double frame = 1.0 / 60;

// Checks the axes one by one, so a failure names the coordinate that is off. A tolerance of 0
// makes EXPECT_NEAR accept nothing but equal numbers, which callers use for end values that must
// be hit exactly.
void expectNear(Vec3 actual, Vec3 expected, float tolerance = 1e-4f) {
    EXPECT_NEAR(actual.x, expected.x, tolerance);
    EXPECT_NEAR(actual.y, expected.y, tolerance);
    EXPECT_NEAR(actual.z, expected.z, tolerance);
}

// An angle in degrees as a signed offset from 0 in (-180, 180].
float signedDegrees(float degrees) {
    const float w = wrapDegrees(degrees);
    // 350 becomes -10 and 190 becomes -170, while exactly 180 stays 180. Callers can then bound
    // the distance from 0 with std::abs.
    return w > 180 ? w - 360 : w;
}

// GoogleTest builds a new fixture for each test, so no tween or node carries over. Member order
// matters: log is built before the world and destroyed after it, and node refers into world, so it
// has to come after it.
struct TweenTest : ::testing::Test {
    ScopedLogCapture log;
    World world;
    SceneNode& node = world.createNode("node");
};

// At 60 frames a second 1.2 s is 72 frames, so the rows below are a quarter, a half and three
// quarters of the time. Frame 18 gives t = 0.25 and 0.25 * 1.75 = 0.4375 of the way.
TEST_F(TweenTest, MoveFollowsOutQuadAndEndsAtItsDuration) {
    int completions = 0;
    double completedAt = -1;
    auto tween = Tweens::move(node, Vec3(12, -6, 3), 1.2f);
    tween->onComplete([&] {
        ++completions;
        completedAt = world.time().time;
        // The last value is in place when the completion runs.
        expectNear(node.position(), Vec3(12, -6, 3), 0);
    });
    // Frames (of 1/60 s) into the move, and the eased fraction t * (2 - t) of the way covered.
    const struct {
        int frames;
        float covered;
    } cases[] = {{18, 0.4375f}, {36, 0.75f}, {54, 0.9375f}};
    int done = 0;
    for (const auto& c : cases) {
        // The table counts frames from the start of the move but advance takes a span, so only the
        // frames since the previous row are run.
        world.advance((c.frames - done) * frame);
        done = c.frames;
        SCOPED_TRACE(c.frames);
        expectNear(node.position(), Vec3(12, -6, 3) * c.covered);
        EXPECT_NEAR(tween->elapsed(), c.frames * frame, 1e-5);
    }
    // Frame 71 is at 1.183 s, one frame short, so the tween must still be active. The next frame
    // is the 72nd and has to complete it.
    world.advance((71 - done) * frame);
    EXPECT_TRUE(tween->isActive());
    EXPECT_EQ(completions, 0);
    world.advance(frame);
    EXPECT_EQ(completions, 1);
    EXPECT_NEAR(completedAt, 1.2, 1e-4);
    EXPECT_TRUE(tween->isComplete());
    EXPECT_FALSE(tween->isActive());
    EXPECT_EQ(world.tweens().activeCount(), 0u);
    // Another second of frames shows that a finished tween neither fires again nor moves the node.
    world.advance(1);
    EXPECT_EQ(completions, 1);
    expectNear(node.position(), Vec3(12, -6, 3), 0);
}

TEST_F(TweenTest, DelayWaitsAndTakesTheStartWhenItEnds) {
    int completions = 0;
    double completedAt = -1;
    Tweens::moveX(node, 10, 1)->setDelay(0.5f).onComplete([&] {
        ++completions;
        completedAt = world.time().time;
    });
    world.advance(0.25);
    EXPECT_EQ(node.position().x, 0);
    // Moved by something else while the tween waits: the move starts from here.
    node.setPosition(Vec3(5, 0, 0));
    // The delay has just run out here, so the move has had no time to leave 5.
    world.advance(0.25);
    EXPECT_NEAR(node.position().x, 5, 1e-4);
    world.advance(0.5);
    // Half a second into the move: 5 + 5 * 0.75 = 8.75. Had the start been taken when the tween
    // was made, at x = 0, this would read 7.5.
    EXPECT_NEAR(node.position().x, 5 + 5 * 0.75f, 1e-4);
    world.advance(0.5);
    EXPECT_EQ(completions, 1);
    EXPECT_NEAR(completedAt, 1.5, 1e-4);
    EXPECT_EQ(node.position().x, 10);
}

TEST_F(TweenTest, WorldAndLocalMovesUnderAMovedParent) {
    SceneNode& parent = world.createNode("parent");
    parent.setPosition(Vec3(10, 0, 0));
    // With the parent both shifted and turned, the same numbers mean different places in world and
    // local space, so a mix-up of move and moveLocal would show.
    parent.setEulerAngles(Vec3(0, 90, 0));
    SceneNode& a = world.createNode("a", &parent);
    SceneNode& b = world.createNode("b", &parent);
    Tweens::move(a, Vec3(1, 2, 3), 0.5f);
    Tweens::moveLocal(b, Vec3(1, 2, 3), 0.5f);
    world.advance(0.5);
    expectNear(a.position(), Vec3(1, 2, 3));
    // The local position is what moveLocal writes, so it is compared exactly. The world positions
    // go through the parent's transform and need the tolerance.
    expectNear(b.localPosition(), Vec3(1, 2, 3), 0);
    expectNear(b.position(), parent.transformPoint(Vec3(1, 2, 3)));
}

TEST_F(TweenTest, OneCoordinateLeavesTheOthersToOtherTweens) {
    node.setPosition(Vec3(1, 7, 1));
    Tweens::moveX(node, 4, 0.5f);
    Tweens::moveZ(node, -2, 1);
    world.advance(0.5);
    // x has arrived after its 0.5 s while z is halfway through its own second: 1 - 3 * 0.75 =
    // -1.25. If moveX wrote back a whole stored position, it would undo the progress of moveZ.
    expectNear(node.position(), Vec3(4, 7, 1 - 3 * 0.75f));
    world.advance(0.5);
    expectNear(node.position(), Vec3(4, 7, -2), 0);
}

// Distance along the fixture path (0,0,0) -> (3,0,0) -> (3,4,0) -> (3,4,0) -> (3,4,4), as a point.
Vec3 alongFixturePath(float s) {
    // The legs are 3, 4 and 4 long, 11 in total, so the corners lie at s = 3 and s = 7; s = 5
    // gives (3, 2, 0). The repeated corner adds no length. There is no clamp, so s has to stay
    // within 0 to 11.
    if (s <= 3)
        return Vec3(s, 0, 0);
    if (s <= 7)
        return Vec3(3, s - 3, 0);
    return Vec3(3, 4, s - 7);
}

TEST_F(TweenTest, PathRunsAtOneSpeedFromTheNodeAndEndsOnTheLastPoint) {
    // Repeated points (zero-length segments) as the walks use them.
    auto tween = Tweens::movePath(node, {{3, 0, 0}, {3, 0, 0}, {3, 4, 0}, {3, 4, 0}, {3, 4, 4}}, 2);
    int completions = 0;
    tween->onComplete([&] { ++completions; });
    // Stops at frame 119, because the 120th frame completes the 2 s path and is checked exactly
    // after the loop.
    for (int i = 1; i < 120; ++i) {
        world.advance(frame);
        // Uses the tween's own elapsed time instead of i * frame, so both sides of the comparison
        // share one clock.
        const float t = tween->elapsed() / 2;
        SCOPED_TRACE(i);
        // The eased fraction is applied to the whole length, not leg by leg. Halfway in time that
        // is 11 * 0.75 = 8.25, which lies on the last leg at (3, 4, 1.25).
        expectNear(node.position(), alongFixturePath(11 * Tween::ease(t)), 2e-4f);
    }
    world.advance(frame);
    EXPECT_EQ(completions, 1);
    expectNear(node.position(), Vec3(3, 4, 4), 0);
}

TEST_F(TweenTest, PathStartsWhereTheNodeIsWhenItStarts) {
    node.setPosition(Vec3(0, 0, -4));
    Tweens::movePath(node, {{0, 0, 4}}, 1)->setDelay(0.5f);
    world.advance(0.25);
    // Moving the node during the delay tells the two possible starts apart. From 0 the path is 4
    // long and stands at z = 3 after half its time; from the old -4 it would stand at -4 + 8 *
    // 0.75 = 2.
    node.setPosition(Vec3(0, 0, 0));
    world.advance(0.75);
    expectNear(node.position(), Vec3(0, 0, 4 * 0.75f));
}

// An empty list and a list of points where the node already stands both give a path of length 0.
// Such a path must not divide by its length, and it still takes its full 0.3 s before completing.
TEST_F(TweenTest, PathWithoutLengthIsATimer) {
    node.setPosition(Vec3(2, 2, 2));
    int completions = 0;
    Tweens::movePath(node, {}, 0.3f)->onComplete([&] { ++completions; });
    Tweens::movePath(node, {{2, 2, 2}, {2, 2, 2}}, 0.3f)->onComplete([&] { ++completions; });
    world.advance(0.25);
    EXPECT_EQ(completions, 0);
    world.advance(0.05);
    EXPECT_EQ(completions, 2);
    expectNear(node.position(), Vec3(2, 2, 2), 0);
}

TEST_F(TweenTest, RotationTakesTheShorterWay) {
    // Each case turns 20 degrees across 0 about one axis; the long way would pass 180.
    const struct {
        Vec3 from, to;
        int axis;
    } cases[] = {{{0, 350, 0}, {0, 10, 0}, 1}, {{0, 0, 10}, {0, 0, 350}, 2}, {{350, 0, 0}, {10, 0, 0}, 0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.axis);
        SceneNode& n = world.createNode("turning");
        n.setEulerAngles(c.from);
        Tweens::rotate(n, c.to, 1);
        bool passedZero = false;
        for (int i = 0; i < 60; ++i) {
            world.advance(frame);
            const float angle = signedDegrees(n.eulerAngles()[c.axis]);
            // The long way round would take the angle far from 0, so a bound just over 10 degrees
            // on each frame rules it out. ASSERT stops at the first bad frame instead of reporting
            // the rest.
            ASSERT_LE(std::abs(angle), 10.01f) << "frame " << i;
            // The turn moves less than 0.7 degrees a frame, so at least one frame has to land
            // within 1 degree of 0. This catches a rotation that jumps to its end without sweeping
            // through the middle.
            passedZero = passedZero || std::abs(angle) < 1;
        }
        EXPECT_TRUE(passedZero);
        // Both sides go through signedDegrees because -10 and 350 are the same direction and may
        // be read back either way.
        EXPECT_NEAR(signedDegrees(n.eulerAngles()[c.axis]), signedDegrees(c.to[c.axis]), 1e-3);
    }
}

TEST_F(TweenTest, LocalRotationIsRelativeToTheParent) {
    SceneNode& parent = world.createNode("parent");
    parent.setEulerAngles(Vec3(0, 90, 0));
    SceneNode& child = world.createNode("child", &parent);
    Tweens::rotateLocal(child, Vec3(0, 10, 0), 0.5f);
    Tweens::rotate(node, Vec3(0, 10, 0), 0.5f);
    world.advance(0.5);
    EXPECT_NEAR(child.localEulerAngles().y, 10, 1e-3);
    // Both turns are about y, so they add up: 90 from the parent and 10 from the child. The
    // parentless node turned by rotate ends at plain 10.
    EXPECT_NEAR(child.eulerAngles().y, 100, 1e-3);
    EXPECT_NEAR(node.eulerAngles().y, 10, 1e-3);
}

// Every maker lands exactly on its end value when it completes, and passes the eased midpoint.
TEST_F(TweenTest, MakersReachTheirEndValues) {
    auto material = makeMaterial(Rgba(0, 0, 0, 1));
    SceneNode& ui = world.createNode("ui");
    auto& rect = ui.addComponent<UIRect>();
    auto& image = ui.addComponent<UIImage>();
    auto& text = ui.addComponent<UIText>();
    image.color = Rgba(1, 1, 1, 0);
    text.color = Rgba(0);
    float value = 2;
    node.setLocalScale(Vec3(1, 2, 3));

    struct Case {
        const char* name;
        // A function and not a ready tween, so that a tween exists only during its own case. Made
        // up front, the two scale tweens would write the same scale at once.
        std::function<TweenPtr()> make;
        std::function<Vec4()> read;
        Vec4 half; // after 0.5 of 1 s: three quarters of the way
        Vec4 end;
    };
    // The cases run in order on shared objects, so a row may start where an earlier one ended. The
    // second scale row starts from 0.5, not from (1, 2, 3): its x is 0.5 + 4.5 * 0.75 = 3.875.
    // Reordering the scale rows means working out their half values again.
    const std::vector<Case> cases = {
        {"uniform scale",
         [&] { return Tweens::scale(node, 0.5f, 1); },
         [&] { return Vec4(node.localScale(), 0); },
         {0.625f, 0.875f, 1.125f, 0},
         {0.5f, 0.5f, 0.5f, 0}},
        {"scale",
         [&] { return Tweens::scale(node, Vec3(5, 2, -1), 1); },
         [&] { return Vec4(node.localScale(), 0); },
         {3.875f, 1.625f, -0.625f, 0},
         {5, 2, -1, 0}},
        {"material",
         [&] { return Tweens::color(node, material, Rgba(1, 0, 0, 1), 1); },
         [&] { return material->color; },
         {0.75f, 0, 0, 1},
         {1, 0, 0, 1}},
        {"image",
         [&] { return Tweens::color(image, Rgba(1, 1, 1, 1), 1); },
         [&] { return image.color; },
         {1, 1, 1, 0.75f},
         {1, 1, 1, 1}},
        {"text",
         [&] { return Tweens::color(text, Rgba(0.4f, 0.8f, 0, 1), 1); },
         [&] { return text.color; },
         {0.3f, 0.6f, 0, 0.75f},
         {0.4f, 0.8f, 0, 1}},
        {"anchored",
         [&] { return Tweens::anchoredPosition(rect, Vec2(40, -80), 1); },
         [&] { return Vec4(rect.anchoredPosition(), 0, 0); },
         {30, -60, 0, 0},
         {40, -80, 0, 0}},
        {"value",
         [&] {
             // Both lambdas refer to the local value, which therefore has to outlive the tween.
             // From 2 to 6 the midpoint is 2 + 4 * 0.75 = 5.
             return Tweens::value(
                 node, [&] { return value; }, [&](float v) { value = v; }, 6, 1);
         },
         [&] { return Vec4(value, 0, 0, 0); },
         {5, 0, 0, 0},
         {6, 0, 0, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        int completions = 0;
        c.make()->onComplete([&] { ++completions; });
        world.advance(0.5);
        const Vec4 half = c.read();
        for (int i = 0; i < 4; ++i)
            EXPECT_NEAR(half[i], c.half[i], 1e-4) << i;
        world.advance(0.5);
        EXPECT_EQ(completions, 1);
        EXPECT_EQ(c.read(), c.end);
    }
}

// Covers a single short swing, many swings, an elasticity of 0 that must not dip under the start
// scale, and a vibrato of 0, which still has to swing both ways.
TEST_F(TweenTest, PunchSwingsAroundTheStartScaleAndEndsOnIt) {
    const struct {
        int vibrato;
        float elasticity;
        float seconds;
    } cases[] = {{1, 1, 0.2f}, {10, 1, 2}, {10, 0, 2}, {0, 0.5f, 1}};
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.vibrato << " " << c.elasticity);
        SceneNode& n = world.createNode("star");
        n.setLocalScale(Vec3(2));
        const Vec3 punch(0.3f, 1.1f, 0);
        Tweens::punchScale(n, punch, c.seconds, c.vibrato, c.elasticity);
        // Rounded, not truncated, so a product a hair under a whole number does not lose a frame;
        // 0.2 s gives 12.
        const int frames = int(std::lround(c.seconds * 60));
        float above = 0, below = 0, firstQuarter = 0, secondHalf = 0;
        for (int i = 1; i < frames; ++i) {
            world.advance(frame);
            const Vec3 s = n.localScale();
            // y has the largest punch, 1.1, so its offset from the start scale of 2 measures the
            // swing.
            const float offset = s.y - 2;
            ASSERT_LE(std::abs(offset), punch.y + 1e-4f);
            // The swing is along the punch: x moves in proportion, z (no punch) never.
            EXPECT_NEAR((s.x - 2) * punch.y, offset * punch.x, 1e-4);
            EXPECT_EQ(s.z, 2);
            above = std::max(above, offset);
            below = std::min(below, offset);
            // Peaks are kept for the first quarter and the second half only; the frames between
            // them count for neither, which keeps the two apart for the decay check.
            if (i < frames / 4)
                firstQuarter = std::max(firstQuarter, std::abs(offset));
            if (i > frames / 2)
                secondHalf = std::max(secondHalf, std::abs(offset));
        }
        EXPECT_GT(above, 0.1f);
        if (c.elasticity == 0) {
            // below starts at 0 and can only fall, so this means that no frame went under the
            // start scale.
            EXPECT_GE(below, 0);
        } else {
            EXPECT_LT(below, -0.01f);
        }
        // With 10 or more swings the peaks are dense enough to show the decay: the largest in the
        // second half must be under half of the largest in the first quarter.
        if (c.vibrato >= 10) {
            EXPECT_LT(secondHalf, firstQuarter / 2);
        }
        world.advance(frame);
        EXPECT_EQ(n.localScale(), Vec3(2));
    }
}

TEST_F(TweenTest, TweenToWhereTheNodeIsIsATimer) {
    node.setPosition(Vec3(1, 2, 3));
    std::vector<double> fired;
    Tweens::move(node, node.position(), 0.2f)->onComplete([&] { fired.push_back(world.time().time); });
    Tweens::moveX(node, 1, 0.4f)->onComplete([&] { fired.push_back(world.time().time); });
    // Zero seconds: completes in the first frame.
    Tweens::scale(node, node.localScale(), 0)->onComplete([&] { fired.push_back(world.time().time); });
    world.advance(0.5);
    // The entries are in order of firing, not of making: the zero-second scale is made last but
    // fires first, at 1/60 s. ASSERT guards the indexing below.
    ASSERT_EQ(fired.size(), 3u);
    EXPECT_NEAR(fired[0], frame, 1e-6);
    EXPECT_NEAR(fired[1], 0.2, 1e-4);
    EXPECT_NEAR(fired[2], 0.4, 1e-4);
    expectNear(node.position(), Vec3(1, 2, 3), 0);
}

TEST_F(TweenTest, CompletesInTheFrameThatReachesItsDurationWhateverTheFrameLength) {
    // Sums of these frame lengths fall a hair short of the duration in floating point.
    const struct {
        float frameLength;
        int frames;
        float seconds;
    } cases[] = {{0.1f, 3, 0.3f}, {0.05f, 4, 0.2f}, {1.0f / 60, 12, 0.2f}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.frameLength);
        World w;
        SceneNode& n = w.createNode("n");
        auto tween = Tweens::moveX(n, 1, c.seconds);
        for (int i = 0; i < c.frames; ++i)
            w.frame(c.frameLength);
        // The elapsed time may lie slightly under the duration here, so the tween has to accept a
        // tiny shortfall. A strict comparison would need one more frame, and x would not yet be
        // exactly 1.
        EXPECT_TRUE(tween->isComplete());
        EXPECT_EQ(n.position().x, 1);
    }
}

TEST_F(TweenTest, KillTargetStopsThatNodesTweensOnlyWithoutCompleting) {
    SceneNode& child = world.createNode("child", &node);
    SceneNode& other = world.createNode("other");
    std::string completed;
    Tweens::move(node, Vec3(10, 0, 0), 1)->onComplete([&] { completed += "move "; });
    // Still waiting out its delay when the kill comes at 0.5 s, so it must end without having
    // touched the scale, which stays 1.
    Tweens::scale(node, 3, 1)->setDelay(0.6f).onComplete([&] { completed += "scale "; });
    Tweens::moveLocal(child, Vec3(0, 5, 0), 1)->onComplete([&] { completed += "child "; });
    Tweens::move(other, Vec3(0, 0, 5), 1)->onComplete([&] { completed += "other "; });
    world.advance(0.5);
    const Vec3 stoppedAt = node.position();
    world.tweens().killTarget(node);
    // Two of the four tweens are left, those of child and other. Killing a node's tweens does not
    // reach down to its children, unlike destroying the node.
    EXPECT_EQ(world.tweens().activeCount(), 2u);
    world.advance(1);
    EXPECT_EQ(completed, "child other ");
    EXPECT_EQ(node.position(), stoppedAt);
    EXPECT_EQ(node.localScale(), Vec3(1));
}

TEST_F(TweenTest, KillWithCompleteJumpsToTheEndAndCompletesOnce) {
    int completions = 0;
    auto tween = Tweens::move(node, Vec3(4, 0, 0), 1);
    tween->setDelay(0.3f).onComplete([&] { ++completions; });
    world.advance(0.1);
    // The kill comes 0.1 s in, inside the 0.3 s delay, so the tween has to reach its end value
    // without ever having started. The callback runs within the call, as the count is read before
    // another frame.
    tween->kill(true);
    EXPECT_EQ(completions, 1);
    EXPECT_TRUE(tween->isComplete());
    EXPECT_EQ(node.position(), Vec3(4, 0, 0));
    // Further kills of an ended tween do nothing: no second completion, and a plain kill does not
    // take back isComplete.
    tween->kill(true);
    tween->kill();
    world.advance(1);
    EXPECT_EQ(completions, 1);
    EXPECT_TRUE(tween->isComplete());
}

TEST_F(TweenTest, DestroyingTheNodeEndsItsTweensAndItsChildrens) {
    SceneNode& child = world.createNode("child", &node);
    int completions = 0;
    auto own = Tweens::move(node, Vec3(1, 0, 0), 0.5f);
    auto childs = Tweens::scale(child, 2, 0.5f);
    own->onComplete([&] { ++completions; });
    childs->onComplete([&] { ++completions; });
    world.advance(0.2);
    world.destroy(node);
    // Read right after destroy with no frame in between, so the tweens end at once and not at the
    // next update. The later advance runs past their 0.5 s to catch a late completion.
    EXPECT_FALSE(own->isActive());
    EXPECT_FALSE(childs->isActive());
    EXPECT_EQ(world.tweens().activeCount(), 0u);
    world.advance(1);
    EXPECT_EQ(completions, 0);
    EXPECT_FALSE(own->isComplete());
    // Handles outlive the node (and then the world) safely.
    own->kill(true);
    EXPECT_FALSE(own->isComplete());
}

TEST_F(TweenTest, HandlesOutliveTheWorld) {
    TweenPtr kept;
    {
        World other;
        SceneNode& n = other.createNode("n");
        kept = Tweens::move(n, Vec3(1), 1);
        kept->onComplete([] { FAIL() << "a tween of a gone world completed"; });
        other.advance(0.1);
    }
    // The world is gone by now, so the handle has to answer from its own state. Even kill(true)
    // must not complete it.
    EXPECT_FALSE(kept->isActive());
    kept->kill(true);
    EXPECT_FALSE(kept->isComplete());
}

TEST_F(TweenTest, ACompletionCanStartAndKillTweens) {
    TweenPtr second, victim;
    int victimCompletions = 0;
    // The lambda refers to victim before it is assigned. That works because the callback runs only
    // in the advance further down.
    Tweens::moveX(node, 2, 0.5f)->onComplete([&] {
        second = Tweens::moveX(node, 6, 0.5f);
        victim->kill();
    });
    // Made after the first, so the manager reaches it after the first's completion in the same frame.
    victim = Tweens::moveY(node, 1, 0.5f);
    victim->onComplete([&] { ++victimCompletions; });
    world.advance(0.5);
    ASSERT_TRUE(second);
    // victim was due in this very frame, so a count of 0 shows that a kill made during the update
    // takes effect within that update.
    EXPECT_EQ(victimCompletions, 0);
    // Made during the update: it starts advancing with the next frame, from where the first ended.
    EXPECT_EQ(second->elapsed(), 0);
    EXPECT_EQ(node.position().x, 2);
    world.advance(0.25);
    EXPECT_NEAR(node.position().x, 2 + 4 * 0.75f, 1e-4);
    world.advance(0.25);
    EXPECT_EQ(node.position().x, 6);
    EXPECT_TRUE(second->isComplete());
}

TEST_F(TweenTest, MaterialColourIsKillableByMaterialAndByItsNode) {
    auto ring = makeMaterial(Rgba(1, 1, 0, 1));
    auto spare = makeMaterial(Rgba(0));
    SceneNode& owner = world.createNode("owner");
    int completions = 0;
    Tweens::color(node, ring, Rgba(1, 0, 0, 1), 1)->onComplete([&] { ++completions; });
    Tweens::color(owner, spare, Rgba(1), 1)->onComplete([&] { ++completions; });
    world.advance(0.5);
    // Stops the first tween through its material and leaves its node alone. Green runs from 1 to
    // 0, so at half time it stands at 1 - 0.75 = 0.25.
    world.tweens().killTarget(*ring);
    const Rgba stopped = ring->color;
    EXPECT_NEAR(stopped.g, 0.25f, 1e-4);
    // The second tween ends with its node although spare is still held here, so the colour must
    // stay where it was.
    world.destroy(owner);
    const Rgba spareStopped = spare->color;
    world.advance(1);
    EXPECT_EQ(completions, 0);
    EXPECT_EQ(ring->color, stopped);
    EXPECT_EQ(spare->color, spareStopped);
}

TEST_F(TweenTest, AnimatedThingGoingAwayEndsTheTweenWithoutCompleting) {
    auto material = makeMaterial(Rgba(0));
    SceneNode& ui = world.createNode("ui");
    auto& image = ui.addComponent<UIImage>();
    int completions = 0;
    auto colour = Tweens::color(ui, material, Rgba(1), 1);
    auto tint = Tweens::color(image, Rgba(0), 1);
    colour->onComplete([&] { ++completions; });
    tint->onComplete([&] { ++completions; });
    world.advance(0.2);
    // Drops the reference held here while the ui node lives on. The tween can end without
    // completing only if it does not keep the material alive itself.
    material.reset();
    world.destroy(image);
    // The handles are read after more frames, so a tween may notice its loss at the next update.
    world.advance(1);
    EXPECT_EQ(completions, 0);
    EXPECT_FALSE(colour->isActive());
    EXPECT_FALSE(tint->isActive());
    EXPECT_FALSE(colour->isComplete());
}

TEST_F(TweenTest, BadInputIsLoggedAndNeverCrashes) {
    int completions = 0;
    // A duration that is not a number counts as 0.
    Tweens::move(node, Vec3(3, 0, 0), std::nanf(""))->onComplete([&] { ++completions; });
    // No material: an ended tween that can still be used.
    auto none = Tweens::color(node, nullptr, Rgba(1), 1);
    none->onComplete([&] { ++completions; }).setDelay(0.1f);
    none->kill(true);
    // A setter and a completion that throw: logged, the rest of the frame goes on.
    float value = 0;
    auto throwing = Tweens::value(
        node, [&] { return value; }, [](float) { throw std::runtime_error("bad setter"); }, 1, 1);
    Tweens::moveY(node, 1, 0.1f)->onComplete([] { throw std::runtime_error("bad completion"); });
    Tweens::moveZ(node, 1, 0.1f)->onComplete([&] { ++completions; });
    world.advance(0.2);
    // The two are the move with the NaN duration and moveZ. The tween without a material does not
    // count, even after kill(true).
    EXPECT_EQ(completions, 2);
    // y arrives although its completion throws, and the NaN move ends in the first frame, so it
    // does not overwrite y and z later.
    EXPECT_EQ(node.position(), Vec3(3, 1, 1));
    EXPECT_FALSE(none->isActive());
    EXPECT_FALSE(throwing->isActive());
    EXPECT_FALSE(throwing->isComplete());
    // One line at least for each of the four bad inputs: the NaN duration, the null material, the
    // throwing setter and the throwing completion.
    EXPECT_GE(log.lines().size(), 4u);
    EXPECT_TRUE(log.contains("bad completion"));
}

} // namespace
} // namespace sk
