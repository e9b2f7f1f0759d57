/*
 * Checks what a weak handle to a scene object reads as through that object's life: before and
 * after deletion, when its storage may be taken again, across base and derived types, and between
 * separate worlds. Deletion has two stages: destroy marks the object and the next advance removes
 * it, so the cases call them in that order and look at the handle in between or afterwards. A
 * debug build also checks that a world refuses to make objects on a foreign thread.
 */
#include "engine/core/Ref.h"
#include "engine/core/World.h"

#include <gtest/gtest.h>

#include <thread>

namespace sk {
namespace {

struct Marker : Component {
    int value = 7;
};

TEST(Ref, ReadsNullOnlyAfterTheFrameEnds) {
    World world;
    SceneNode& node = world.createNode("n");
    Marker& marker = node.addComponent<Marker>();
    Ref<SceneNode> nodeRef(node);
    Ref<Marker> markerRef(marker);

    world.destroy(node);
    // Still readable until the frame ends, but marked.
    ASSERT_TRUE(nodeRef);
    EXPECT_TRUE(nodeRef->isDestroyed());
    // A marked node still resolves, so code that must skip dying objects has to ask alive() and
    // not the plain null test.
    EXPECT_FALSE(nodeRef.alive());
    EXPECT_EQ(markerRef->value, 7);

    world.advance(1.0 / 60);
    EXPECT_FALSE(nodeRef);
    EXPECT_FALSE(markerRef);
    EXPECT_EQ(nodeRef.get(), nullptr);
}

TEST(Ref, NeverResolvesToANewerObjectInTheSameSlot) {
    World world;
    Ref<SceneNode> old(world.createNode("old"));
    world.destroy(*old);
    world.advance(1.0 / 60);
    // Fill freed slots with new objects; the old handle must stay null whichever slot they take.
    std::vector<Ref<SceneNode>> fresh;
    for (int i = 0; i < 8; ++i)
        fresh.emplace_back(world.createNode("new"));
    EXPECT_FALSE(old);
    for (auto& f : fresh)
        EXPECT_NE(f, old);
}

TEST(Ref, DefaultAndNullRefsAreNull) {
    Ref<SceneNode> a;
    Ref<SceneNode> b(nullptr);
    EXPECT_FALSE(a);
    EXPECT_FALSE(b);
    EXPECT_EQ(a, b);
}

TEST(Ref, ConvertsToBaseAndCastsBack) {
    World world;
    Marker& marker = world.createNode("n").addComponent<Marker>();
    Ref<Component> base = Ref<Marker>(marker);
    EXPECT_EQ(base.get(), &marker);
    EXPECT_EQ(base.as<Marker>().get(), &marker);
    // The object behind base is a Marker, so a cast that ignored the real type would be caught
    // here.
    struct Other : Component {};
    EXPECT_FALSE(base.as<Other>());
}

TEST(Ref, IdsAreUniqueAndNeverReused) {
    World world;
    // The id is copied out because the node itself is gone after the advance below.
    const ObjectId first = world.createNode("a").id();
    world.destroy(*world.findNode("a"));
    world.advance(1.0 / 60);
    EXPECT_GT(world.createNode("b").id(), first);
}

TEST(Ref, ResolvesOnlyInItsOwnWorld) {
    // Two worlds side by side: their first objects take the same slot and generation in their own
    // registries, and each handle still reads its own world's object.
    World a;
    World b;
    SceneNode& inA = a.createNode("a");
    SceneNode& inB = b.createNode("b");
    // Without equal slots the two handles would differ anyway, and the checks below would prove
    // nothing about worlds.
    ASSERT_EQ(inA.handle().slot, inB.handle().slot);
    const Ref<SceneNode> refA(inA);
    const Ref<SceneNode> refB(inB);
    EXPECT_EQ(refA.get(), &inA);
    EXPECT_EQ(refB.get(), &inB);
    EXPECT_FALSE(refA == refB);
    b.destroy(inB);
    b.advance(1.0 / 60);
    EXPECT_FALSE(refB);
    EXPECT_EQ(refA.get(), &inA) << "the other world's deletions do not reach it";
}

TEST(Ref, AComponentIsReachableOnceAttached) {
    World world;
    Marker& marker = world.createNode("n").addComponent<Marker>();
    EXPECT_EQ(marker.registry(), &world.objects());
    EXPECT_EQ(Ref<Marker>(marker).get(), &marker);
}

#ifndef NDEBUG
TEST(ObjectRegistryDeathTest, MakingObjectsOnAnotherThreadStops) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // The thread starts inside the death statement because the crash has to happen in the child
    // process that GoogleTest runs it in.
    EXPECT_DEATH(
        {
            World world;
            std::thread other([&] { world.createNode("elsewhere"); });
            other.join();
        },
        "on a thread other than the one that made the world");
}
#endif

} // namespace
} // namespace sk
