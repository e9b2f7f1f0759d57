// The UI's kept list of canvases: after every kind of change to the canvases, the draw order and the
// topmost element under a touch are what a search of every component finds.

#include "engine/core/World.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/UIEventSystem.h"
#include "engine/ui/UIImage.h"
#include "engine/ui/UIRect.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>

namespace sk {
namespace {

// The draw order from every component of the world, searched afresh.
std::vector<SceneNode*> searchedOrder(World& world) {
    // Takes the slow way on purpose, with nothing kept between calls, so that it can serve as the
    // measure for the kept list.
    std::vector<Canvas*> canvases;
    for (Canvas* c : world.componentsOfType<Canvas>())
        if (c->isActiveAndEnabled())
            canvases.push_back(c);
    // Has to be stable: canvases with equal sort orders keep the order in which the world lists
    // them, which decides who lies on top.
    std::stable_sort(canvases.begin(), canvases.end(),
                     [](const Canvas* a, const Canvas* b) { return a->sortOrder < b->sortOrder; });
    std::vector<SceneNode*> out;
    // Held in a std::function because it calls itself. A node that is off or marked drops its
    // whole subtree, and a parent comes before its children.
    const std::function<void(SceneNode&)> collect = [&](SceneNode& n) {
        if (!n.activeSelf() || n.isDestroyed())
            return;
        out.push_back(&n);
        for (const auto& child : n.children())
            collect(*child);
    };
    // Starts below the canvas, so the canvas node itself is not part of the order.
    for (Canvas* c : canvases)
        for (const auto& child : c->node().children())
            collect(*child);
    return out;
}

// A canvas with one full-screen panel that takes touches.
Canvas& addCanvas(World& world, const std::string& name, int sortOrder, SceneNode* parent = nullptr) {
    SceneNode& node = world.createNode(name, parent);
    Canvas& canvas = node.addComponent<Canvas>();
    canvas.sortOrder = sortOrder;
    SceneNode& panel = world.createNode(name + "/Panel", &node);
    // Stretched over the screen, so any two panels overlap at the test point and only the draw
    // order decides which one is hit.
    panel.addComponent<UIRect>().stretch = true;
    panel.addComponent<UIImage>().blocksTouches = true;
    return canvas;
}

TEST(UIDrawOrder, TheKeptCanvasListFollowsEveryChangeOfTheCanvases) {
    World world;
    Canvas& a = addCanvas(world, "A", 0);
    const Vec2 point(10, 10);
    const auto topName = [&] {
        // There may be no element under the point, so the null result is turned into a name that
        // can be compared.
        const SceneNode* hit = world.ui().hitTest(point);
        return hit ? hit->name() : std::string("none");
    };
    struct Step {
        const char* what;
        std::function<void()> change;
        const char* top; // the topmost panel afterwards
    };
    // Filled in by the steps that make these canvases and used by later ones, so the steps depend
    // on being run in the order listed.
    Canvas* b = nullptr;
    Canvas* c = nullptr;
    const Step steps[] = {
        {"one canvas", [] {}, "A/Panel"},
        {"a canvas made later with the same order lies on top", [&] { b = &addCanvas(world, "B", 0); },
         "B/Panel"},
        {"a lower sort order lies below", [&] { b->sortOrder = -1; }, "A/Panel"},
        {"a canvas made deep in the scene",
         [&] { c = &addCanvas(world, "C", 5, &world.createNode("Holder", &world.createNode("Scene"))); },
         "C/Panel"},
        {"a disabled canvas takes nothing", [&] { c->setEnabled(false); }, "A/Panel"},
        {"an inactive one neither", [&] { a.node().setActive(false); }, "B/Panel"},
        {"active again, still disabled inside", [&] { a.node().setActive(true); }, "A/Panel"},
        {"enabled again", [&] { c->setEnabled(true); }, "C/Panel"},
        {"destroyed: gone at once", [&] { world.destroy(c->node()); }, "A/Panel"},
        {"and after the frame that deletes it", [&] { world.frame(1.0f / 60); }, "A/Panel"},
        {"a recycled canvas moves to the end of the creation order",
         [&] {
             // Puts both canvases at order 0, so that only creation order separates them. At -1, B
             // would lie below A anyway and the recycling would show nothing.
             b->sortOrder = 0;
             world.recycle(a.node());
         },
         "A/Panel"},
        {"many canvases made in one frame",
         [&] {
             // All fifty share order 1, above A and B at 0, so the last one made has to win.
             for (int i = 0; i < 50; ++i)
                 addCanvas(world, "Many" + std::to_string(i), 1);
             world.frame(1.0f / 60);
         },
         "Many49/Panel"},
    };
    for (const Step& step : steps) {
        step.change();
        // Compared after each step, so a change the kept list missed is reported under the step
        // that made it.
        EXPECT_EQ(world.ui().drawOrder(), searchedOrder(world)) << step.what;
        EXPECT_EQ(topName(), step.top) << step.what;
    }
}

TEST(UIDrawOrder, CanvasesOfAnotherWorldAreNotTaken) {
    World world;
    World other;
    addCanvas(world, "Mine", 0);
    // Asks once before the other world gets its canvas, so a list that is already in use has to
    // stay unaffected.
    world.ui().hitTest(Vec2(1, 1));
    addCanvas(other, "Theirs", 9);
    world.frame(1.0f / 60);
    EXPECT_EQ(world.ui().drawOrder(), searchedOrder(world));
    // With order 9 the foreign panel would win this touch if it were taken in.
    EXPECT_EQ(world.ui().hitTest(Vec2(1, 1))->name(), "Mine/Panel");
}

} // namespace
} // namespace sk
