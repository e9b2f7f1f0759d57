/*
 * Creates journals and drawables side by side and checks which components each journal lists, and
 * in what order. A journal is never handed to the world: being alive while a component is made is
 * enough for it to be told. Its entries are references that can outlive their component, and past
 * its capacity it holds no entries until it is cleared.
 */
#include "engine/scene/DrawableJournal.h"

#include "engine/core/World.h"
#include "engine/scene/Camera.h"
#include "engine/scene/MeshRenderer.h"
#include "engine/scene/ParticleEffect.h"
#include "engine/scene/WorldText.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/UIImage.h"
#include "engine/ui/UIRect.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace sk {
namespace {

// Unwraps the references into plain pointers, so that one vector comparison checks identity, order
// and count together. An entry whose component is gone comes out as null.
std::vector<Component*> recorded(const DrawableJournal& journal) {
    std::vector<Component*> out;
    for (const Ref<Component>& r : journal.entries())
        out.push_back(r.get());
    return out;
}

TEST(DrawableJournal, RecordsTheDrawableKindsInCreationOrder) {
    World world;
    DrawableJournal journal;
    SceneNode& node = world.createNode("Node");
    auto& text = node.addComponent<WorldText>();
    node.addComponent<UIRect>(); // not drawn by itself
    auto& mesh = node.addComponent<MeshRenderer>();
    auto& effect = world.createNode("Effect").addComponent<ParticleEffect>();
    world.createNode("Camera").addComponent<Camera>();
    auto& canvas = world.createNode("Canvas").addComponent<Canvas>();
    world.createNode("Image", &canvas.node()).addComponent<UIImage>();
    // The camera and the image are missing on purpose: of the interface parts made here, only the
    // canvas is recorded, not the image beneath it.
    EXPECT_EQ(recorded(journal), (std::vector<Component*>{&text, &mesh, &effect, &canvas}));

    journal.clear();
    EXPECT_TRUE(journal.entries().empty());
    EXPECT_FALSE(journal.overflowed());
}

TEST(DrawableJournal, RecordsCopiesOfNodesAndPrefabs) {
    World world;
    SceneNode& original = world.createNode("Original");
    original.addComponent<MeshRenderer>();
    world.createNode("Label", &original).addComponent<WorldText>();
    const PrefabPtr prefab =
        makePrefab("Box", [](SceneNode& root) { root.addComponent<MeshRenderer>(MeshShape::Sphere); });

    // Started after the originals exist, so the list can hold only what instantiating makes.
    DrawableJournal journal;
    SceneNode& copy = world.instantiate(original);
    SceneNode& built = world.instantiate(prefab);
    // The copied root's own component comes before its child's, and the prefab's follows because
    // it was instantiated second.
    const std::vector<Component*> expected{copy.getComponent<MeshRenderer>(),
                                           copy.find("Label")->getComponent<WorldText>(),
                                           built.getComponent<MeshRenderer>()};
    EXPECT_EQ(recorded(journal), expected);
}

TEST(DrawableJournal, EveryLiveJournalHearsOfEachDrawable) {
    World world;
    DrawableJournal first;
    auto& before = world.createNode("A").addComponent<MeshRenderer>();
    MeshRenderer* during = nullptr;
    {
        // Starts after A was made and so never lists it. Leaving the block ends its listening,
        // while the component in during lives on in the world.
        DrawableJournal second;
        during = &world.createNode("B").addComponent<MeshRenderer>();
        EXPECT_EQ(recorded(second), (std::vector<Component*>{during}));
    }
    // Made while no other journal listened: only the first hears of it.
    auto& after = world.createNode("C").addComponent<MeshRenderer>();
    EXPECT_EQ(recorded(first), (std::vector<Component*>{&before, during, &after}));
}

TEST(DrawableJournal, GivesUpPastItsCapacityAndAsksForAWalk) {
    World world;
    DrawableJournal journal;
    SceneNode& node = world.createNode("Many");
    // The <= makes one component more than the capacity, the smallest number that overflows.
    for (size_t i = 0; i <= DrawableJournal::capacity; ++i)
        node.addComponent<WorldText>();
    EXPECT_TRUE(journal.overflowed());
    // The entries are dropped rather than cut short, so a partial list cannot pass for a complete
    // one.
    EXPECT_TRUE(journal.entries().empty());
    // A clear starts over.
    journal.clear();
    auto& text = node.addComponent<WorldText>();
    EXPECT_FALSE(journal.overflowed());
    EXPECT_EQ(recorded(journal), (std::vector<Component*>{&text}));
}

TEST(DrawableJournal, EntriesOfDeletedDrawablesResolveToNothing) {
    World world;
    DrawableJournal journal;
    SceneNode& node = world.createNode("Gone");
    node.addComponent<MeshRenderer>();
    world.destroy(node);
    world.frame(1.0f / 60);
    // Deleting a component does not shorten the list, so whoever reads the entries must expect
    // null ones. The check also guards the front() below.
    ASSERT_EQ(journal.entries().size(), 1u);
    EXPECT_EQ(journal.entries().front().get(), nullptr);
}

} // namespace
} // namespace sk
