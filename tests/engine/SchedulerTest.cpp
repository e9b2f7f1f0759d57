/*
 * Checks the two kinds of deferred work a World's scheduler runs: calls made once after a delay,
 * and routines resumed every frame until they return false. Both are tied to an owner, a node or a
 * component, and are dropped when it is destroyed. Nothing runs at the moment of scheduling;
 * world.advance splits the given time into frames, and due work runs inside those.
 */
#include "engine/core/World.h"

#include <gtest/gtest.h>

namespace sk {
namespace {

struct Target : Component {
    int calls = 0;
    // -1 means it has not fired yet, since world time never reads negative here.
    double calledAt = -1;
    void fire() {
        ++calls;
        calledAt = world().time().time;
    }
};

TEST(TimedCall, RunsAtTheFirstFrameAfterItsDelay) {
    World world;
    Target& t = world.createNode("n").addComponent<Target>();
    world.scheduler().invoke(t, &Target::fire, 0.2f);
    world.advance(0.18);
    EXPECT_EQ(t.calls, 0);
    // The total is now 0.23 s, just past the 0.2 s delay.
    world.advance(0.05);
    EXPECT_EQ(t.calls, 1);
    // A call can only run on a frame, so it may be late by up to one frame of 1/60 s.
    EXPECT_NEAR(t.calledAt, 0.2, 1.0 / 60 + 1e-6);
    world.advance(1);
    EXPECT_EQ(t.calls, 1);
}

TEST(TimedCall, DroppedWhenItsObjectIsDestroyedKeptWhenInactive) {
    World world;
    SceneNode& gone = world.createNode("gone");
    Target& a = gone.addComponent<Target>();
    SceneNode& sleeping = world.createNode("sleeping");
    Target& b = sleeping.addComponent<Target>();
    int ranOnDestroyed = 0;
    world.scheduler().invoke(a, &Target::fire, 0.1f);
    // The component a is deleted during the advance and cannot be read afterwards, so this call
    // counts in a local variable.
    world.scheduler().callAfter(a, 0.1f, [&] { ++ranOnDestroyed; });
    world.scheduler().invoke(b, &Target::fire, 0.1f);
    world.destroy(gone);
    sleeping.setActive(false);
    world.advance(0.5);
    EXPECT_EQ(ranOnDestroyed, 0);
    EXPECT_EQ(b.calls, 1);
}

TEST(TimedCall, DestroyedEarlierInTheSameFrameNeverRuns) {
    World world;
    SceneNode& first = world.createNode("first");
    SceneNode& second = world.createNode("second");
    int calls = 0;
    // Both calls are due in the same frame and this one was scheduled first. The second must be
    // checked against its owner just before it runs, not when the due calls are gathered.
    world.scheduler().callAfter(first, 0.1f, [&] { world.destroy(second); });
    world.scheduler().callAfter(second, 0.1f, [&] { ++calls; });
    world.advance(0.5);
    EXPECT_EQ(calls, 0);
}

TEST(TimedCall, SameDueTimeRunsInOrderOfScheduling) {
    World world;
    SceneNode& n = world.createNode("n");
    std::string order;
    // c is captured by value because the loop variable is gone when the call runs; order is
    // captured by reference.
    for (char c : std::string("abc"))
        world.scheduler().callAfter(n, 0.1f, [&, c] { order += c; });
    // Scheduled last but due first, so the due time outranks the order of scheduling.
    world.scheduler().callAfter(n, 0.05f, [&] { order += '0'; });
    world.advance(0.2);
    EXPECT_EQ(order, "0abc");
}

TEST(TimedCall, ACallThatReschedulesItselfWaitsForTheNextFrame) {
    World world;
    SceneNode& n = world.createNode("n");
    int count = 0;
    std::function<void()> again = [&] {
        ++count;
        // With a delay of 0 the new call is due at once. If it ran in the same frame, the loop
        // would never end; waiting gives one call per frame, ten in all.
        world.scheduler().callAfter(n, 0, again);
    };
    world.scheduler().callAfter(n, 0, again);
    world.advance(10.0 / 60);
    EXPECT_EQ(count, 10);
}

TEST(Routine, ResumesOncePerFrameUntilItEnds) {
    World world;
    SceneNode& n = world.createNode("n");
    int steps = 0;
    // Returning true asks for another frame. The fifth step yields 5 < 5, which is false and ends
    // the routine.
    auto id = world.scheduler().startRoutine(n, [&] { return ++steps < 5; });
    world.advance(1);
    EXPECT_EQ(steps, 5);
    EXPECT_FALSE(world.scheduler().isRunning(id));
}

TEST(Routine, StopsWhenStoppedOrItsOwnerIsDestroyed) {
    World world;
    SceneNode& a = world.createNode("a");
    SceneNode& b = world.createNode("b");
    int sa = 0, sb = 0;
    // The comma operator counts the step and then returns true, so this routine never ends by
    // itself.
    auto ida = world.scheduler().startRoutine(a, [&] { return ++sa, true; });
    world.scheduler().startRoutine(b, [&] { return ++sb, true; });
    world.advance(5.0 / 60);
    world.scheduler().stopRoutine(ida);
    world.destroy(b);
    world.advance(5.0 / 60);
    EXPECT_EQ(sa, 5);
    EXPECT_EQ(sb, 5);
}

} // namespace
} // namespace sk
