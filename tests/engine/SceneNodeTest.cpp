/*
 * Pins down how scene nodes behave as a tree: active state, lookup by path and index, rotation and
 * placement in local and world space, reparenting, component search, copying and deferred
 * destruction. The cases build a small tree in a World, change it, then compare what the nodes
 * report. Placement is largely compared through two helpers, one for positions and directions and
 * one for angles, since equal rotations can be written with different numbers. The destruction
 * cases depend on the frame: destroy only marks, and advance removes the nodes and lets their
 * components hear onDestroy.
 */
#include "engine/core/World.h"

#include <glm/gtc/epsilon.hpp>
#include <gtest/gtest.h>

namespace sk {
namespace {

void expectNear(Vec3 a, Vec3 b, float eps = 1e-4f) {
    EXPECT_NEAR(a.x, b.x, eps);
    EXPECT_NEAR(a.y, b.y, eps);
    EXPECT_NEAR(a.z, b.z, eps);
}

// Angles compared on the circle (359.99 and 0 are the same).
void expectAnglesNear(Vec3 a, Vec3 b, float eps = 1e-3f) {
    // The shorter way round the circle counts: 359.9995 against 0 gives d = 359.9995, and 360 - d
    // = 0.0005 is within the default tolerance.
    for (int i = 0; i < 3; ++i) {
        float d = std::fmod(std::abs(a[i] - b[i]), 360.0f);
        EXPECT_LT(std::min(d, 360.0f - d), eps) << "axis " << i << ": " << a[i] << " vs " << b[i];
    }
}

TEST(SceneNode, InactiveParentMakesTheSubtreeInactive) {
    World world;
    SceneNode& a = world.createNode("a");
    SceneNode& b = world.createNode("b", &a);
    SceneNode& c = world.createNode("c", &b);
    a.setActive(false);
    // Switching a off leaves c's own flag alone, so switching a back on is enough to make c active
    // again.
    EXPECT_TRUE(c.activeSelf());
    EXPECT_FALSE(c.activeInHierarchy());
    a.setActive(true);
    EXPECT_TRUE(c.activeInHierarchy());
}

TEST(SceneNode, ChildrenByIndexAndByPath) {
    World world;
    SceneNode& root = world.createNode("Level");
    SceneNode& money = world.createNode("Money", &root);
    SceneNode& video = world.createNode("Video", &money);
    world.createNode("Price", &money);
    EXPECT_EQ(root.find("Money/Video"), &video);
    EXPECT_EQ(root.find("Money/Nope"), nullptr);
    EXPECT_EQ(root.find("Video"), nullptr); // paths are relative, not a deep search
    EXPECT_EQ(money.child(1)->name(), "Price");
    EXPECT_EQ(money.child(2), nullptr);
    EXPECT_EQ(video.parent(), &money);
    EXPECT_EQ(root.parent(), nullptr);
}

TEST(SceneNode, EulerAnglesApplyZThenXThenY) {
    World world;
    SceneNode& n = world.createNode("n");
    // Yaw 90 turns forward (+z) to +x; pitch 90 turns forward down to -y.
    n.setLocalEulerAngles({0, 90, 0});
    expectNear(n.forward(), {1, 0, 0});
    n.setLocalEulerAngles({90, 0, 0});
    expectNear(n.forward(), {0, -1, 0});
    // z first, then x, then y: the up vector after (0, 0, 90) then yaw 90.
    n.setLocalEulerAngles({0, 90, 90});
    // The first turn takes up (0, 1, 0) to (-1, 0, 0) and the yaw takes that to (0, 0, 1). With
    // the yaw applied first, up would end at (-1, 0, 0), so this tells the two orders apart.
    expectNear(n.up(), quatFromEuler({0, 90, 0}) * (quatFromEuler({0, 0, 90}) * Vec3(0, 1, 0)));
}

TEST(SceneNode, EulerRoundTrip) {
    const Vec3 cases[] = {{0, 0, 0}, {10, 20, 30}, {0, 270, 0}, {45, 180, 0}, {350, 10, 5}, {0, 0, 180}};
    for (const Vec3& e : cases) {
        World world;
        SceneNode& n = world.createNode("n");
        n.setLocalEulerAngles(e);
        // Read-back may pick an equivalent triple; the rotation must be the same.
        const Quat back = quatFromEuler(n.localEulerAngles());
        // A quaternion and its negative are the same rotation, so a dot product of -1 is as good a
        // match as 1.
        EXPECT_NEAR(std::abs(glm::dot(back, n.localRotation())), 1.0f, 1e-5f)
            << e.x << "," << e.y << "," << e.z;
    }
    World world;
    SceneNode& n = world.createNode("n");
    n.setLocalEulerAngles({0, -90, 0});
    // On the circle -90 and 270 are equal (d = 360 mod 360 = 0), so this passes for either
    // spelling; RightAngleHeadingsReadBackExactly pins which one is read.
    expectAnglesNear(n.localEulerAngles(), {0, 270, 0});
}

// Headings are compared with == by code that tells a node's facing from its yaw.
TEST(SceneNode, RightAngleHeadingsReadBackExactly) {
    // The last pair shows the range: a heading set as -90 has to read back as 270, with no
    // rounding error.
    const struct { float set, read; } cases[] = {{0, 0}, {90, 90}, {180, 180}, {270, 270}, {-90, 270}};
    for (const auto& c : cases) {
        World world;
        SceneNode& n = world.createNode("n");
        n.setLocalEulerAngles({0, c.set, 0});
        EXPECT_EQ(n.localEulerAngles().y, c.read) << c.set;
        // A copy has to read the same exact heading, so instantiate may not add error of its own.
        EXPECT_EQ(world.instantiate(n).localEulerAngles().y, c.read) << c.set;
    }
}

TEST(SceneNode, LookAtPointsForwardAtTheTargetWithoutRoll) {
    // Targets are offsets from the node, and positive pitch looks down: (0, -5, 5) needs pitch 45.
    // For (0, 5, -5) the heading is 180 and the pitch is 45 upwards, which is written as 315.
    const struct {
        Vec3 target;
        Vec3 euler;
    } cases[] = {{{0, 0, 5}, {0, 0, 0}},     {{5, 0, 0}, {0, 90, 0}}, {{0, 0, -5}, {0, 180, 0}},
                 {{-5, 0, 0}, {0, 270, 0}},  {{3, 0, 3}, {0, 45, 0}}, {{0, -5, 5}, {45, 0, 0}},
                 {{0, 5, -5}, {315, 180, 0}}};
    for (const auto& c : cases) {
        World world;
        SceneNode& n = world.createNode("n");
        n.setPosition({1, 2, 3});
        n.setEulerAngles({10, 20, 30}); // the old rotation plays no part
        n.lookAt(Vec3(1, 2, 3) + c.target);
        expectAnglesNear(n.eulerAngles(), c.euler);
        expectNear(n.forward(), glm::normalize(c.target));
    }
}

TEST(SceneNode, LookAtInWorldSpaceStraightDownAndOnItself) {
    World world;
    SceneNode& parent = world.createNode("parent");
    // The turned and unevenly scaled parent makes local and world directions differ, so a lookAt
    // that worked in the parent's space would fail the two checks below.
    parent.setEulerAngles({0, 90, 0});
    parent.setLocalScale({2, 1, 1});
    SceneNode& n = world.createNode("n", &parent);
    n.setPosition({4, 0, 0});
    n.lookAt({4, 0, 10});
    expectNear(n.forward(), {0, 0, 1});
    expectNear(n.up(), {0, 1, 0});

    // Straight down, as a camera framing what lies under it: the heading stays.
    SceneNode& cam = world.createNode("cam");
    cam.setPosition({0, 10, 0});
    cam.setEulerAngles({0, 90, 0});
    cam.lookAt({0, 0, 0});
    expectNear(cam.forward(), {0, -1, 0});
    // A vertical line of sight has no heading of its own, so the old yaw of 90 decides: up ends
    // where forward pointed before, along +x.
    expectNear(cam.up(), {1, 0, 0});
    cam.lookAt({0, -3, 0}); // again, already looking down
    expectNear(cam.forward(), {0, -1, 0});
    expectNear(cam.up(), {1, 0, 0});

    const Quat before = cam.rotation();
    // A target at the node's own position gives no direction at all, so the rotation has to stay
    // exactly as it was.
    cam.lookAt(cam.position());
    EXPECT_EQ(cam.rotation(), before);
}

TEST(SceneNode, WorldPlacementThroughParents) {
    World world;
    SceneNode& parent = world.createNode("p");
    parent.setLocalPosition({10, 0, 0});
    parent.setLocalEulerAngles({0, 90, 0});
    parent.setLocalScale(Vec3(2));
    SceneNode& child = world.createNode("c", &parent);
    child.setLocalPosition({0, 0, 1});
    // The local (0, 0, 1) is scaled to (0, 0, 2), turned by the yaw of 90 to (2, 0, 0), then moved
    // by 10 along x.
    expectNear(child.position(), {12, 0, 0});
    child.setPosition({10, 5, 0});
    expectNear(child.position(), {10, 5, 0});
    // Going back, (10, 5, 0) less the parent's position is (0, 5, 0); the yaw leaves it alone and
    // the scale of 2 halves it.
    expectNear(child.localPosition(), {0, 2.5f, 0});
    child.setEulerAngles({0, 180, 0});
    // World heading 180 less the parent's 90 leaves 90 for the child.
    expectAnglesNear(child.localEulerAngles(), {0, 90, 0});
    expectAnglesNear(child.eulerAngles(), {0, 180, 0});
}

TEST(SceneNode, ReparentKeepingOrDroppingTheWorldPlacement) {
    World world;
    SceneNode& a = world.createNode("a");
    a.setLocalPosition({5, 0, 0});
    a.setLocalEulerAngles({0, 45, 0});
    SceneNode& b = world.createNode("b");
    b.setLocalPosition({1, 2, 3});

    SceneNode& c = world.createNode("c");
    c.setLocalPosition({1, 2, 3});
    // Passing true keeps the world placement, so the local values are worked out anew; passing
    // false, as for c below, keeps the local values and lets the new parent's yaw of 45 show in
    // the world angles.
    b.setParent(&a, true);
    expectNear(b.position(), {1, 2, 3});
    expectAnglesNear(b.eulerAngles(), {0, 0, 0});
    c.setParent(&a, false);
    expectNear(c.localPosition(), {1, 2, 3});
    expectAnglesNear(c.eulerAngles(), {0, 45, 0});
    EXPECT_EQ(a.childCount(), 2u);
}

TEST(SceneNode, MovingANodeUnderItselfOrItsDescendantIsRefusedLoudly) {
    World world;
    SceneNode& a = world.createNode("a");
    SceneNode& b = world.createNode("b", &a);
    SceneNode& leaf = world.createNode("leaf", &b);
    // The three targets are the node itself, its child and its grandchild, so a check of the
    // direct parent alone would not be enough.
    for (SceneNode* target : {&a, &b, &leaf}) {
        SCOPED_TRACE(target->name());
#ifdef NDEBUG
        // A release build logs the misuse and goes on, the tree as it was.
        a.setParent(target);
        EXPECT_EQ(a.parent(), nullptr);
        EXPECT_EQ(b.parent(), &a);
        EXPECT_EQ(leaf.parent(), &b);
        EXPECT_EQ(world.roots().size(), 1u);
#else
        GTEST_FLAG_SET(death_test_style, "threadsafe");
        // The failing call runs in a child process, so the tree here is untouched and the loop can
        // go on to the next target.
        EXPECT_DEATH(a.setParent(target), "cannot move under itself or its own descendant");
#endif
    }
}

struct Probe : Component {};
struct Other : Component {};

TEST(SceneNode, FindsComponentsOnSelfChildrenAndParents) {
    World world;
    SceneNode& top = world.createNode("top");
    SceneNode& mid = world.createNode("mid", &top);
    SceneNode& leaf = world.createNode("leaf", &mid);
    Probe& p = leaf.addComponent<Probe>();
    Other& o = top.addComponent<Other>();
    EXPECT_EQ(top.getComponentInChildren<Probe>(), &p);
    EXPECT_EQ(leaf.getComponentInParent<Other>(), &o);
    // Probe sits below mid and Other above it; getComponent looks at neither and asks just the
    // node itself.
    EXPECT_EQ(mid.getComponent<Probe>(), nullptr);
    mid.setActive(false);
    // The probe's own node is still switched on; it is the inactive mid above it that hides it.
    // Passing true takes inactive nodes in as well.
    EXPECT_EQ(top.getComponentInChildren<Probe>(), nullptr);
    EXPECT_EQ(top.getComponentInChildren<Probe>(true), &p);
    EXPECT_EQ(top.getComponentsInChildren<Probe>(true).size(), 1u);
}

TEST(SceneNode, SiblingOrderCanChange) {
    World world;
    SceneNode& p = world.createNode("p");
    world.createNode("a", &p);
    world.createNode("b", &p);
    SceneNode& c = world.createNode("c", &p);
    c.setSiblingIndex(0);
    EXPECT_EQ(p.child(0)->name(), "c");
    // Moving c to the front shifts the others back without swapping them: a, b, c becomes c, a, b.
    EXPECT_EQ(p.child(2)->name(), "b");
    EXPECT_EQ(c.siblingIndex(), 0);
}

// A template built by a function: each copy gets its own nodes and its own references.
struct Holder : Component {
    // Set by the template to a node inside it, so a copy has to point this at its own label and
    // not at the one it was copied from.
    Ref<SceneNode> label;
};

TEST(Prefab, CopiesAreIndependentAndReferencesPointIntoTheCopy) {
    World world;
    auto prefab = makePrefab("Stall", [](SceneNode& root) {
        // The builder makes its nodes through root.world(), so they land in the same world as the
        // root it was given.
        SceneNode& label = root.world().createNode("Label", &root);
        root.addComponent<Holder>().label = label;
    });
    SceneNode& first = prefab->instantiate(world);
    first.setLocalPosition({3, 0, 0});
    first.find("Label")->setName("Changed");
    // The copy takes the placement (3, 0, 0) from first but gets a child named "Label", although
    // first's child was renamed.
    SceneNode& second = world.instantiate(first);

    EXPECT_EQ(second.name(), "Stall");
    EXPECT_EQ(second.localPosition(), Vec3(3, 0, 0));
    ASSERT_NE(second.find("Label"), nullptr); // rebuilt from the template, not from the changed copy
    EXPECT_EQ(second.getComponent<Holder>()->label.get(), second.find("Label"));
    EXPECT_NE(second.getComponent<Holder>()->label.get(), first.getComponent<Holder>()->label.get());
    world.destroy(first);
    world.advance(1.0 / 60);
    // Were second still pointing at first's label, its reference would have gone null in the
    // advance above.
    EXPECT_TRUE(second.getComponent<Holder>()->label);
}

TEST(Destroy, ChildrenGoAtFrameEndAndTheParentStays) {
    World world;
    SceneNode& p = world.createNode("p");
    Ref<SceneNode> a(world.createNode("a", &p));
    Ref<SceneNode> b(world.createNode("b", &p));
    world.destroyChildren(p);
    // destroyChildren only marks, so the count drops in the advance and not here.
    EXPECT_EQ(p.childCount(), 2u);
    world.advance(1.0 / 60);
    EXPECT_EQ(p.childCount(), 0u);
    EXPECT_FALSE(a);
    EXPECT_FALSE(b);
}

// The next level replaces the old one in the same frame: lookups by name must not pick up the old one.
TEST(Destroy, NodesMarkedForDestructionAreNotFoundByName) {
    World world;
    SceneNode& game = world.createNode("Game");
    auto makeLevel = [&] {
        SceneNode& level = world.createNode("Level", &game);
        world.createNode("Stall", &world.createNode("Stalls", &level));
        return &level;
    };
    SceneNode* old = makeLevel();
    // Fetched before the destroy, because find skips marked nodes afterwards.
    SceneNode* oldStall = old->find("Stalls/Stall");
    world.destroy(*old);
    EXPECT_EQ(world.findNode("Level"), nullptr);
    // The stall was not passed to destroy itself; being under a marked level is enough to hide it.
    EXPECT_EQ(world.findNode("Stall"), nullptr);
    EXPECT_EQ(game.find("Level/Stalls/Stall"), nullptr);
    EXPECT_EQ(old->find("Stalls"), nullptr);
    // Still listed by index until the frame ends.
    EXPECT_EQ(game.childCount(), 1u);
    EXPECT_EQ(game.child(0), old);

    SceneNode* next = makeLevel();
    EXPECT_EQ(world.findNode("Level"), next);
    EXPECT_EQ(world.findNode("Stall"), next->find("Stalls/Stall"));
    // The old stall stays in memory until the frame ends, so its address cannot have been taken by
    // the new one and the comparison means something.
    EXPECT_NE(world.findNode("Stall"), oldStall);
    EXPECT_EQ(game.find("Level/Stalls"), next->find("Stalls"));
    world.advance(1.0 / 60);
    EXPECT_EQ(game.childCount(), 1u);
    EXPECT_EQ(world.findNode("Level"), next);
}

struct Recorder : Component {
    std::vector<std::string>* log = nullptr;
    std::string name;
    // The log pointer is not checked, so it has to be set before the component can be destroyed.
    void onDestroy() override { log->push_back(name); }
};

TEST(Destroy, DestroyingTwiceOrWithAParentIsSafe) {
    World world;
    std::vector<std::string> log;
    SceneNode& p = world.createNode("p");
    SceneNode& c = world.createNode("c", &p);
    auto& rp = p.addComponent<Recorder>();
    rp.log = &log;
    rp.name = "p";
    auto& rc = c.addComponent<Recorder>();
    rc.log = &log;
    rc.name = "c";
    world.destroy(c);
    world.destroy(p);
    world.destroy(p);
    // The log is declared after the world and so dies before it; the nodes have to be gone in this
    // step, while onDestroy can still write to it.
    world.advance(1.0 / 60);
    // One entry for each component, though c was marked both directly and through its parent and p
    // was marked twice. The order of the two is left open.
    EXPECT_EQ(log.size(), 2u);
    EXPECT_EQ(world.nodeCount(), 0u);
}

} // namespace
} // namespace sk
