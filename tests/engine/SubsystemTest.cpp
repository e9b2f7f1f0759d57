/*
 * Shows how a subsystem added from outside fits into a World. A recording subsystem and a
 * component write to one shared list of strings, so the order of entries gives the order in which
 * the frame reaches each part. The fixture hands the subsystem to the world and keeps a plain
 * pointer for comparison. Other tests follow destruction notices, teardown order and lookup by
 * type.
 */
#include "engine/core/Subsystem.h"
#include "engine/core/ScopedLogCapture.h"
#include "engine/core/World.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/tween/TweenManager.h"
#include "engine/tween/Tweens.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/UIButton.h"
#include "engine/ui/UIEventSystem.h"
#include "engine/ui/UIRect.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace sk {
namespace {

// Notes each call it gets, as a later subsystem (such as the platform services' pump) would.
struct Recorder : Subsystem {
    World& world;
    std::vector<std::string>& seen;
    // Set: whether this node was already deleted when the subsystem went.
    Ref<SceneNode> watched;
    // Points at a flag outside the object, since the result is written in the destructor and read
    // after the subsystem is gone.
    bool* watchedGoneAtEnd = nullptr;
    Recorder(World& w, std::vector<std::string>& s) : world(w), seen(s) {}
    ~Recorder() override {
        // A Ref turns null once its node is deleted, so an empty watched here means the nodes went
        // first.
        if (watchedGoneAtEnd)
            *watchedGoneAtEnd = !watched;
    }
    void onFixedStep() override { seen.push_back("sub:fixed"); }
    void onBeforeUpdate(float) override { seen.push_back("sub:before"); }
    void onFrame(float) override { seen.push_back("sub:frame"); }
    void onNodeDestroyed(const SceneNode& node) override { seen.push_back("sub:destroyed " + node.name()); }
};

struct Noter : Component {
    std::vector<std::string>* seen = nullptr;
    void fixedUpdate(float) override { seen->push_back("fixed"); }
    void update(float) override { seen->push_back("update"); }
};

struct SubsystemTest : ::testing::Test {
    World world;
    std::vector<std::string> seen;
    Recorder* recorder = nullptr;

    void SetUp() override {
        auto r = std::make_unique<Recorder>(world, seen);
        // The pointer is taken before the move, which empties r. The world owns the subsystem from
        // then on.
        recorder = r.get();
        world.addSubsystem(std::move(r));
    }
};

TEST_F(SubsystemTest, AnAddedSubsystemRunsAtItsPointsOfTheFrameAfterTheEnginesOwn) {
    SceneNode& n = world.createNode("n");
    n.addComponent<Noter>().seen = &seen;
    SceneNode& canvas = world.createNode("Canvas");
    canvas.addComponent<Canvas>();
    SceneNode& button = world.createNode("Button", &canvas);
    // Stretching makes the button fill the canvas, so the pointer at (10, 10) lands on it.
    button.addComponent<UIRect>().stretch = true;
    button.addComponent<UIButton>().onClick = [&] { seen.push_back("click"); };
    world.scheduler().callAfter(n, 0, [&] { seen.push_back("timed"); });
    world.scheduler().startRoutine(n, [&] {
        seen.push_back("routine");
        // Returning false ends the routine after its first step, so it adds one entry only.
        return false;
    });
    // A duration of 0 lets the tween complete in the very first frame.
    Tweens::scale(n, 2, 0)->onComplete([&] { seen.push_back("tween"); });
    world.input().pointerDown({10, 10});
    // Press and release arrive before the same frame and still make one click.
    world.input().pointerUp({10, 10});
    // A step of 0.02 s holds exactly one fixed step. After it the order is pointer events,
    // updates, timed calls, routines and tweens, with the added subsystem coming last in its
    // phases.
    world.frame(0.02f);
    EXPECT_EQ(seen, (std::vector<std::string>{"fixed", "sub:fixed", "click", "sub:before", "update", "timed",
                                              "routine", "tween", "sub:frame"}));
}

TEST_F(SubsystemTest, ItHearsOfEveryDestroyedNodeOnceAndNothingWhilePaused) {
    SceneNode& level = world.createNode("Level");
    world.createNode("Stall", &world.createNode("Stalls", &level));
    world.destroy(level);
    world.destroy(level);
    // The notices arrive during destroy, not at the frame's end, and go from parent to child. The
    // second destroy adds nothing.
    EXPECT_EQ(seen, (std::vector<std::string>{"sub:destroyed Level", "sub:destroyed Stalls",
                                              "sub:destroyed Stall"}));
    seen.clear();
    world.setPaused(true);
    // Pausing silences the frame hooks as well as the fixed step, so no entry appears at all.
    world.advance(0.5);
    EXPECT_TRUE(seen.empty());
}

TEST(Subsystem, TheWorldKeepsItsSubsystemsUntilItsNodesAreGone) {
    bool nodeGone = false;
    // The list and the flag are declared outside the block because the subsystem refers to both
    // until the world is torn down.
    std::vector<std::string> seen;
    {
        World world;
        auto r = std::make_unique<Recorder>(world, seen);
        r->watched = world.createNode("n");
        r->watchedGoneAtEnd = &nodeGone;
        world.addSubsystem(std::move(r));
    }
    EXPECT_TRUE(nodeGone);
}

TEST_F(SubsystemTest, SubsystemsAreFoundByTypeAndNullIsRefused) {
    EXPECT_EQ(world.subsystem<Recorder>(), recorder);
    // The engine's own managers are found by the same lookup, and it returns the very objects the
    // named accessors give.
    EXPECT_EQ(world.subsystem<TweenManager>(), &world.tweens());
    EXPECT_EQ(world.subsystem<PhysicsWorld>(), &world.physics());
    EXPECT_EQ(world.subsystem<UIEventSystem>(), &world.ui());
    ScopedLogCapture log;
    world.addSubsystem(nullptr);
    // Running a frame after the refusal shows that no null entry was left in the list the world
    // walks.
    world.frame(0.02f);
    EXPECT_TRUE(log.contains("no subsystem"));
}

} // namespace
} // namespace sk
