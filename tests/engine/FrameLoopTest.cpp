/*
 * Checks what a frame runs and in which order: a component's start, then fixed steps, updates,
 * timed calls and routines. Small components record the hooks they hear while a test drives the
 * world, with frame(seconds) for a single frame or advance(seconds) for a run at sixty frames a
 * second. The records show how stalls, pauses, inactive nodes and late additions are treated. The
 * last test covers the screen's sleep timeout.
 */
#include "engine/core/Log.h"
#include "engine/core/World.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace sk {
namespace {

// The expectations sit inside the hook, so every test that steps a Counter also checks the step
// length and the inFixedStep flag.
struct Counter : Component {
    int frames = 0;
    int steps = 0;
    std::vector<std::string>* order = nullptr;
    void update(float) override {
        ++frames;
        if (order)
            order->push_back("update");
    }
    void fixedUpdate(float dt) override {
        ++steps;
        EXPECT_FLOAT_EQ(dt, 0.02f);
        EXPECT_TRUE(world().time().inFixedStep);
        if (order)
            order->push_back("fixed");
    }
};

TEST(FrameLoop, FiftyFixedStepsPerSecondWhateverTheFrameRate) {
    for (float fps : {30.0f, 50.0f, 60.0f, 144.0f, 7.0f}) {
        World world;
        Counter& c = world.createNode("n").addComponent<Counter>();
        const int frames = int(std::lround(10 * fps));
        for (int i = 0; i < frames; ++i)
            world.frame(1.0f / fps);
        // Ten seconds at 0.02 s a step make 500 steps. At 7 fps each of the 70 frames holds about
        // 7 of them; at 144 fps about one frame in three holds one. Rounding may put the last step
        // on either side of the end, hence the allowance of 1.
        EXPECT_NEAR(c.steps, 500, 1) << fps << " fps";
        EXPECT_EQ(c.frames, frames);
    }
}

TEST(FrameLoop, AStallIsBoundedAndDoesNotSpiral) {
    World world;
    Counter& c = world.createNode("n").addComponent<Counter>();
    world.frame(5.0f); // a five-second stall
    // Five seconds would need 250 steps. The clock moves by maxDeltaTime only, and the short frame
    // that follows may add no more than two steps, so the rest of the stall is dropped and not
    // caught up later.
    EXPECT_LE(c.steps, Time::maxStepsPerFrame);
    EXPECT_NEAR(world.time().time, Time::maxDeltaTime, 1e-6);
    world.frame(1.0f / 60);
    EXPECT_LE(c.steps, Time::maxStepsPerFrame + 2);
}

TEST(FrameLoop, OrderWithinAFrame) {
    World world;
    std::vector<std::string> order;
    SceneNode& n = world.createNode("n");
    Counter& c = n.addComponent<Counter>();
    c.order = &order;
    world.scheduler().callAfter(n, 0, [&] { order.push_back("timed"); });
    world.scheduler().startRoutine(n, [&] {
        order.push_back("routine");
        return false;
    });
    // A frame as long as one fixed step makes each entry appear once. The call with delay 0 waits
    // for its place in the frame, after update, and does not run at once.
    world.frame(0.02f);
    EXPECT_EQ(order, (std::vector<std::string>{"fixed", "update", "timed", "routine"}));
}

TEST(FrameLoop, InactiveAndDisabledComponentsAreNotCalled) {
    World world;
    SceneNode& parent = world.createNode("p");
    Counter& a = world.createNode("a", &parent).addComponent<Counter>();
    Counter& b = world.createNode("b").addComponent<Counter>();
    parent.setActive(false);
    b.setEnabled(false);
    world.advance(1);
    EXPECT_EQ(a.frames + a.steps + b.frames + b.steps, 0);
}

TEST(FrameLoop, PausedWorldKeepsItsClock) {
    World world;
    Counter& c = world.createNode("n").addComponent<Counter>();
    world.setPaused(true);
    world.advance(1);
    EXPECT_EQ(c.frames, 0);
    EXPECT_EQ(world.time().time, 0);
    world.setPaused(false);
    world.advance(1);
    // 60 and not 120: the paused second is not made up for.
    EXPECT_EQ(c.frames, 60);
}

TEST(FrameLoop, AdvanceRunsSixtyFramesASecond) {
    World world;
    world.advance(2.5);
    // 2.5 s give 2.5 * 60 = 150 frames and 2.5 / 0.02 = 125 steps, with no step lost to rounding.
    EXPECT_EQ(world.time().frameCount, 150u);
    EXPECT_NEAR(world.time().time, 2.5, 1e-4);
    EXPECT_EQ(world.time().fixedStepCount, 125u);
}

// A component created during an update starts with the next frame and does not disturb iteration.
struct Spawner : Component {
    int spawned = 0;
    void update(float) override {
        if (spawned++ < 3)
            world().createNode("child").addComponent<Counter>();
    }
};

TEST(FrameLoop, ComponentsAddedDuringUpdateRunFromTheNextFrame) {
    World world;
    world.createNode("s").addComponent<Spawner>();
    world.frame(1.0f / 60);
    for (Counter* c : world.componentsOfType<Counter>())
        EXPECT_EQ(c->frames, 0);
    world.frame(1.0f / 60);
    // One child comes from each frame, so the first frame did leave one for the loop above to
    // check.
    EXPECT_EQ(world.componentsOfType<Counter>().size(), 2u);
}

// Records what it saw at each hook, to check onStart comes after the builder and before any update.
struct Starter : Component {
    Ref<SceneNode> panel; // set by the builder after the component is attached
    std::vector<std::string> seen;
    // addComponent calls this before it returns, so the builder's next line has not set the panel
    // yet.
    void onCreate() override { seen.push_back(panel ? "create:panel" : "create:none"); }
    void onStart() override {
        seen.push_back(panel ? "start:panel" : "start:none");
        if (SceneNode* p = panel.get())
            p->setActive(false);
    }
    // The hooks that repeat each frame are noted once to keep the list short; onCreate and onStart
    // are noted on each call, so a repeat would show.
    void once(const std::string& what) {
        if (std::find(seen.begin(), seen.end(), what) == seen.end())
            seen.push_back(what);
    }
    void fixedUpdate(float) override { once("fixed"); }
    void update(float) override { once("update"); }
};

TEST(FrameLoop, StartRunsOnceAfterTheBuilderAndBeforeTheFirstStepOrUpdate) {
    World world;
    auto prefab = makePrefab("Admin", [](SceneNode& root) {
        auto& s = root.addComponent<Starter>();
        s.panel = root.world().createNode("Panel", &root);
    });
    SceneNode& admin = prefab->instantiate(world);
    Starter& s = *admin.getComponent<Starter>();
    EXPECT_EQ(s.seen, (std::vector<std::string>{"create:none"}));
    world.frame(0.02f);
    world.frame(0.02f);
    EXPECT_EQ(s.seen, (std::vector<std::string>{"create:none", "start:panel", "fixed", "update"}));
    EXPECT_FALSE(admin.find("Panel")->activeSelf());
}

TEST(FrameLoop, AnInactiveComponentStartsWhenItFirstRunsAndOnlyThen) {
    World world;
    SceneNode& template_ = world.createNode("Template");
    template_.setActive(false);
    Starter& s = template_.addComponent<Starter>();
    world.advance(0.5);
    // The one entry is from onCreate, which runs on an inactive node too.
    EXPECT_EQ(s.seen.size(), 1u);
    template_.setActive(true);
    world.frame(0.02f);
    template_.setActive(false);
    world.frame(0.02f);
    template_.setActive(true);
    world.frame(0.02f);
    EXPECT_EQ(std::count(s.seen.begin(), s.seen.end(), "start:none"), 1);
    EXPECT_EQ(s.seen[1], "start:none");
}

TEST(Screen, SleepTimeoutStartsAtTheDeviceSettingAndCanKeepTheScreenOn) {
    World world;
    EXPECT_EQ(world.screen().sleepTimeout(), Screen::systemSetting);
    EXPECT_FALSE(world.screen().keepsAwake());
    const struct {
        int set, read;
        bool awake;
    } cases[] = {{Screen::neverSleep, Screen::neverSleep, true},
                 {30, 30, false},
                 {0, Screen::systemSetting, false},
                 {-7, Screen::systemSetting, false},
                 {Screen::systemSetting, Screen::systemSetting, false}};
    for (const auto& c : cases) {
        // All cases use the same screen, so each value replaces the one before: 30 after
        // neverSleep lets the screen sleep again. Zero and -7 read back as systemSetting, while 30
        // is kept as given.
        world.screen().setSleepTimeout(c.set);
        EXPECT_EQ(world.screen().sleepTimeout(), c.read) << c.set;
        EXPECT_EQ(world.screen().keepsAwake(), c.awake) << c.set;
    }
}

} // namespace
} // namespace sk
