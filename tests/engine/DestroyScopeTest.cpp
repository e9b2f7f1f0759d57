// Destroying a node ends exactly what belongs to it (its tweens, the tweens on it inside other
// sequences, its timed calls and routines) and leaves everything else running.
#include "engine/core/ScopedLogCapture.h"
#include "engine/core/World.h"
#include "engine/tween/TweenManager.h"
#include "engine/tween/Tweens.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace sk {
namespace {

TEST(DestroyScope, EndsTheNodesTweensWhereverTheyRunAndNoOthers) {
    ScopedLogCapture log;
    World world;
    SceneNode& owner = world.createNode("owner");
    SceneNode& walker = world.createNode("walker");
    SceneNode& bystander = world.createNode("bystander");
    int ownerSequenceEnded = 0;
    auto onWalker = Tweens::move(walker, {1, 0, 0}, 1);
    auto onBystander = Tweens::move(bystander, {0, 1, 0}, 1);
    // A sequence of another node that moves the walker, then waits and calls back.
    auto nestedOnWalker = Tweens::movePath(walker, {{0, 0, 2}}, 0.5f);
    auto sequence = Tweens::sequence(owner);
    sequence->append(nestedOnWalker).appendInterval(0.5f).appendCallback([&] { ++ownerSequenceEnded; });
    world.advance(0.1);

    world.destroy(walker);
    EXPECT_FALSE(onWalker->isActive());
    EXPECT_FALSE(nestedOnWalker->isActive());
    EXPECT_TRUE(sequence->isActive());
    EXPECT_TRUE(onBystander->isActive());

    world.advance(2);
    EXPECT_EQ(ownerSequenceEnded, 1);
    EXPECT_TRUE(onBystander->isComplete());
    EXPECT_FALSE(onWalker->isComplete());
}

TEST(DestroyScope, ATweenKeptByTheGameOutlivesItsNodeAndItsWorld) {
    ScopedLogCapture log;
    TweenPtr kept;
    {
        World world;
        SceneNode& node = world.createNode("node");
        kept = Tweens::movePath(node, {{1, 0, 0}, {1, 0, 1}}, 1);
        world.advance(0.2);
        world.destroy(node);
        world.advance(0.1); // the node is deleted here
        EXPECT_EQ(kept->target(), nullptr);
        // Another tween on a new node is not confused with the kept one.
        SceneNode& next = world.createNode("next");
        auto fresh = Tweens::move(next, {0, 0, 3}, 0.2f);
        world.advance(0.5);
        EXPECT_TRUE(fresh->isComplete());
    }
    EXPECT_FALSE(kept->isActive());
    kept->kill(true);
    EXPECT_FALSE(kept->isComplete());
}

struct Owner : Component {};

// The scheduler counts what each object has pending; each case leaves the owner with one call or
// routine after others have come and gone, which destroying it must still drop.
TEST(DestroyScope, DropsTheTimedCallsAndRoutinesLeftAfterOthersHaveEnded) {
    const struct {
        const char* what;
        std::function<void(World&, Owner&, int&)> before;
    } cases[] = {
        {"a call that ran",
         [](World& w, Owner& o, int&) {
             w.scheduler().callAfter(o, 0, [] {});
             w.advance(0.1);
         }},
        {"a cancelled call",
         [](World& w, Owner& o, int&) {
             w.scheduler().callAfter(o, 5, [] {});
             w.scheduler().cancelCalls(o);
         }},
        {"a routine that ended",
         [](World& w, Owner& o, int&) {
             w.scheduler().startRoutine(o, [] { return false; });
             w.advance(0.1);
         }},
        {"a stopped routine",
         [](World& w, Owner& o, int&) {
             w.scheduler().stopRoutine(w.scheduler().startRoutine(o, [] { return true; }));
             w.advance(0.1);
         }},
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(k.what);
        World world;
        SceneNode& node = world.createNode("node");
        Owner& owner = node.addComponent<Owner>();
        int ran = 0;
        k.before(world, owner, ran);
        world.scheduler().callAfter(owner, 0.2f, [&] { ++ran; });
        world.scheduler().startRoutine(node, [&] {
            ++ran;
            return true;
        });
        world.destroy(node);
        EXPECT_EQ(world.scheduler().pendingCallCount(), 0u);
        world.advance(1);
        EXPECT_EQ(ran, 0);
    }
}

} // namespace
} // namespace sk
