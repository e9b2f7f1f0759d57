// Taking a subtree back for reuse ends what belongs to it and makes it new to the rest of the world.
#include "engine/core/ScopedLogCapture.h"
#include "engine/core/World.h"
#include "engine/physics/BoxVolume.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/tween/Tweens.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace sk {
namespace {

// Notes its contact events and its fixed steps in a shared log.
class Probe : public Component {
  public:
    // Must be set before the first step or contact, as every handler writes through it unchecked.
    std::vector<std::string>* log = nullptr;
    std::string name;
    void fixedUpdate(float) override { log->push_back(name + " step"); }
    void onTriggerEnter(TriggerVolume&) override { log->push_back(name + " enter"); }
    void onTriggerExit(TriggerVolume&) override { log->push_back(name + " exit"); }
};

// Members are destroyed in reverse order, so log goes before world, and a Probe must not write to
// it while the world is torn down. The capture is made before the world and outlives it.
struct Scene {
    ScopedLogCapture capture;
    World world;
    std::vector<std::string> log;

    // Gives the node a unit box and a Probe of the same name. Two bodies at one place overlap, and
    // bodies ten apart do not.
    SceneNode& body(const char* name, Vec3 at, bool moving) {
        SceneNode& n = world.createNode(name);
        n.setPosition(at);
        n.addComponent<BoxVolume>(Vec3(1)).movingBody = moving;
        auto& p = n.addComponent<Probe>();
        p.log = &log;
        p.name = name;
        return n;
    }
};

TEST(Recycle, EndsTweensCallsAndRoutinesWithoutCallingBack) {
    Scene s;
    SceneNode& root = s.world.createNode("root");
    SceneNode& part = s.world.createNode("part", &root);
    int called = 0;
    auto onRoot = Tweens::move(root, Vec3(1, 0, 0), 1);
    onRoot->onComplete([&] { ++called; });
    auto onPart = Tweens::scale(part, 2.0f, 1);
    auto sequence = Tweens::sequence(part);
    sequence->appendInterval(0.5f).appendCallback([&] { ++called; });
    s.world.scheduler().callAfter(part, 0.2f, [&] { ++called; });
    // Would go on counting up to 100 if it were left running, so even one surviving call shows in
    // the count.
    s.world.scheduler().startRoutine(root, [&] { return ++called < 100; });
    SceneNode& other = s.world.createNode("other");
    auto bystander = Tweens::move(other, Vec3(0, 1, 0), 0.5f);

    root.setActive(false);
    s.world.recycle(root);
    EXPECT_FALSE(onRoot->isActive());
    EXPECT_FALSE(onPart->isActive());
    EXPECT_FALSE(sequence->isActive());
    // The root is switched on again before time runs, so that the silence comes from the recycling
    // and not from an inactive node. Two seconds outlast every tween, interval and delay above.
    root.setActive(true);
    s.world.advance(2);
    EXPECT_EQ(called, 0);
    // A tween on a node outside the subtree has to run to its end untouched.
    EXPECT_TRUE(bystander->isComplete());
    EXPECT_FALSE(root.isDestroyed());
}

TEST(Recycle, RenewedObjectsTakeANewIdAndOldRefsReadNull) {
    Scene s;
    SceneNode& root = s.world.createNode("root");
    auto& probe = root.addComponent<Probe>();
    probe.log = &s.log;
    const Ref<Probe> before(&probe);
    const Ref<SceneNode> node(&root);
    const ObjectId id = probe.id();
    root.setActive(false);
    s.world.recycle(root, {&probe});
    // The probe still exists at the same address, but the old Ref no longer resolves to it. A Ref
    // made after the renewal does.
    EXPECT_EQ(before.get(), nullptr);
    EXPECT_GT(probe.id(), id);
    EXPECT_EQ(Ref<Probe>(&probe).get(), &probe);
    // Only what was named is renewed.
    EXPECT_EQ(node.get(), &root);
}

TEST(Recycle, ComponentsStepAfterThoseMadeBeforeTheReuse) {
    Scene s;
    SceneNode& first = s.body("first", Vec3(0), false);
    // Ten apart and both static, the two never touch, so the log holds nothing but steps.
    s.body("second", Vec3(10, 0, 0), false);
    first.setActive(false);
    s.world.recycle(first);
    first.setActive(true);
    s.world.frame(0.02f);
    // The first body was made first and would step first; recycling moves it behind the second.
    // One frame of 0.02 gives one fixed step each.
    EXPECT_EQ(s.log, (std::vector<std::string>{"second step", "first step"}));
}

TEST(Recycle, ContactsAreDroppedWithoutAnExitAndComeBackAsNew) {
    Scene s;
    SceneNode& mover = s.body("mover", Vec3(0), true);
    s.body("wall", Vec3(0), false);
    s.world.frame(0.02f);
    const auto has = [&](const std::string& line) {
        return std::find(s.log.begin(), s.log.end(), line) != s.log.end();
    };
    ASSERT_TRUE(has("mover enter"));
    ASSERT_EQ(s.world.physics().contactCount(), 1u);

    mover.setActive(false);
    s.world.recycle(mover);
    // The contact is gone as soon as recycle returns, with no physics step needed to drop it.
    EXPECT_EQ(s.world.physics().contactCount(), 0u);
    // Back in the same place at once: a new contact, not the old one going on, and never an exit.
    s.log.clear();
    mover.setActive(true);
    s.world.frame(0.02f);
    EXPECT_TRUE(has("mover enter"));
    // The wall was never recycled, yet it hears an enter again, because the pair as a whole is
    // new.
    EXPECT_TRUE(has("wall enter"));
    EXPECT_FALSE(has("mover exit"));
    EXPECT_EQ(s.world.physics().contactCount(), 1u);
}

} // namespace
} // namespace sk
