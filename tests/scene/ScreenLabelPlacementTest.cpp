#include "prefabs/ScreenLabelPlacement.h"

#include "engine/core/Input.h"
#include "engine/core/ScopedLogCapture.h"
#include "engine/core/World.h"
#include "engine/scene/Camera.h"
#include "engine/services/MemoryPrefStore.h"
#include "engine/services/PlatformServices.h"
#include "engine/ui/UIRect.h"
#include "fixtures/ToiletPC.h"
#include "flow/LevelControl.h"
#include "level/LevelPC.h"
#include "prefabs/GameScene.h"
#include "prefabs/HudPrefab.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace sk {
namespace {

bool overlap(const ScreenRect& a, const ScreenRect& b) {
    return a.min.x < b.max.x && b.min.x < a.max.x && a.min.y < b.max.y && b.min.y < a.max.y;
}

std::string named(const ScreenLabelPlacement::Placed& p) {
    const SceneNode* owner = p.owner.get();
    return std::string(p.kind) + " of " + (owner ? owner->name() : "?") + " [" +
           std::to_string(int(p.rect.min.x)) + "," + std::to_string(int(p.rect.min.y)) + " - " +
           std::to_string(int(p.rect.max.x)) + "," + std::to_string(int(p.rect.max.y)) + "]";
}

// The game scene at a screen shape, started, on level n (the development key, as the browser test
// presses it).
struct Game {
    ScopedLogCapture log;
    World world;
    PlatformServices services;
    SceneNode* root = nullptr;

    Game(Vec2 screen, int n, bool drawn = true) {
        world.setViewportSize(screen);
        world.screen().setDrawn(drawn);
        services.store = std::make_unique<MemoryPrefStore>();
        services.developmentBuild = true;
        root = &buildGameScene(world, services);
        world.advance(3);
        for (int k = 1; k < n; ++k) {
            world.input().tapKey(Key::Right);
            world.advance(1);
        }
        world.advance(5);
    }
    LevelPC* level() const { return root->getComponent<LevelControl>()->currentLevel.get(); }
};

// Each item inside the screen, clear of the top bar and of every other; the number of stall numbers.
size_t expectClear(const std::vector<ScreenLabelPlacement::Placed>& items, Vec2 screen,
                   const std::string& where) {
    size_t numbers = 0;
    const ScreenRect top = HudPrefab::topBarOnScreen(screen);
    const ScreenRect bottom = HudPrefab::bottomBarOnScreen(screen);
    for (size_t i = 0; i < items.size(); ++i) {
        numbers += std::string(items[i].kind) == "number";
        const ScreenRect& r = items[i].rect;
        EXPECT_TRUE(r.min.x >= -0.5f && r.min.y >= -0.5f && r.max.x <= screen.x + 0.5f &&
                    r.max.y <= screen.y + 0.5f)
            << named(items[i]) << " cut by an edge" << where;
        EXPECT_FALSE(overlap(r, top)) << named(items[i]) << " under the top bar" << where;
        if (std::string(items[i].kind) == "bubble") {
            EXPECT_FALSE(overlap(r, bottom)) << named(items[i]) << " over the bottom bar" << where;
        }
        for (size_t j = i + 1; j < items.size(); ++j)
            EXPECT_FALSE(overlap(r, items[j].rect))
                << named(items[i]) << " overlaps " << named(items[j]) << where;
    }
    return numbers;
}

std::string shapeAndLevel(Vec2 screen, int n) {
    return " at " + std::to_string(int(screen.x)) + "x" + std::to_string(int(screen.y)) + " on level " +
           std::to_string(n);
}

// What the browser test asks of the page, asked here of the pass itself on every level: with every
// element open, the numbers and bubbles shown keep clear of one another, of the top bar and of the edges.
TEST(ScreenLabelPlacement, KeepsNumbersAndBubblesClearWithEveryElementOpen) {
    for (Vec2 screen : {Vec2(390, 844), Vec2(844, 390), Vec2(1080, 1920)})
        for (int n : {1, 2, 6}) {
            Game game(screen, n);
            World& world = game.world;
            // Every element open: the development key, as the browser test presses it.
            world.input().tapKey(Key::T);
            world.advance(4);
            const LevelPC* level = game.level();
            ASSERT_NE(level, nullptr);
            ASSERT_FALSE(level->state().cameraSetPositions.empty());
            const SceneNode* last = level->state().cameraSetPositions.back().get();
            ASSERT_NE(last, nullptr);
            ASSERT_LT(glm::distance(world.mainCamera()->node().position(), last->position()), 1e-3f)
                << "every element open moves the camera to the last area";
            const auto* pass = world.subsystem<ScreenLabelPlacement>();
            ASSERT_NE(pass, nullptr);
            EXPECT_GT(expectClear(pass->placed(), screen, shapeAndLevel(screen, n)), 0u)
                << shapeAndLevel(screen, n);
        }
}

// A tap on a price beyond the money: the refusal line is among what the pass saw, clear of every label,
// number and bubble, the top bar and the edges, for its moment; then it is gone.
TEST(ScreenLabelPlacement, KeepsTheRefusalLineClearWhileItShows) {
    for (Vec2 screen : {Vec2(390, 844), Vec2(844, 390), Vec2(1080, 1920)})
        for (int n : {1, 2}) {
            Game game(screen, n);
            const std::string where = shapeAndLevel(screen, n);
            LevelPC* level = game.level();
            ASSERT_NE(level, nullptr);
            ToiletPC* dear = nullptr;
            for (const auto& ref : level->state().toiletPCsList)
                if (ToiletPC* t = ref.get();
                    t && !dear && t->isOpenToilet == 1 && t->openedMoney > level->state().moneyTotal)
                    dear = t;
            ASSERT_NE(dear, nullptr) << "no stall on sale costs more than the money" << where;
            const int32_t money = level->state().moneyTotal;
            level->clickedToilet(*dear, 1);
            game.world.advance(0.1f);
            EXPECT_EQ(level->state().moneyTotal, money) << "the refused tap paid" << where;
            const auto* pass = game.world.subsystem<ScreenLabelPlacement>();
            ASSERT_NE(pass, nullptr);
            const auto& items = pass->placed();
            EXPECT_EQ(std::count_if(items.begin(), items.end(),
                                    [](const auto& p) { return std::string(p.kind) == "refusal"; }),
                      1)
                << where;
            expectClear(items, screen, where);
            game.world.advance(1.2f);
            EXPECT_TRUE(std::none_of(pass->placed().begin(), pass->placed().end(),
                                     [](const auto& p) { return std::string(p.kind) == "refusal"; }))
                << "still shown after its moment" << where;
        }
}

// Where nobody draws the frames the pass places only when asked; asked at any moment, it gives what
// placing every frame gives then: the same bubbles, numbers and labels in the same places, the bubbles
// given way in the same order, as customers come, wait, are refused and leave.
TEST(ScreenLabelPlacement, PlacedWhenAskedItGivesWhatEveryFramePlacingGives) {
    for (Vec2 screen : {Vec2(390, 844), Vec2(844, 390)})
        for (int n : {1, 2}) {
            Game every(screen, n), asked(screen, n, false);
            const std::string where = shapeAndLevel(screen, n);
            auto* pass = asked.world.subsystem<ScreenLabelPlacement>();
            const auto* reference = every.world.subsystem<ScreenLabelPlacement>();
            ASSERT_TRUE(pass && reference);
            const SceneNode* bubbles = asked.root->world().findNode("BubbleParent");
            const SceneNode* referenceBubbles = every.root->world().findNode("BubbleParent");
            ASSERT_TRUE(bubbles && referenceBubbles);
            size_t bubblesSeen = 0;
            // Asked at irregular moments, a frame to two seconds apart, through a minute of play.
            for (int k = 0; k < 60; ++k) {
                const float step = 1.0f / 60 + float(k % 7) * 0.3f;
                every.world.advance(step);
                asked.world.advance(step);
                pass->refresh();
                const std::string at = where + " after " + std::to_string(every.world.time().time) + " s";
                const auto& got = pass->placed();
                const auto& want = reference->placed();
                ASSERT_EQ(got.size(), want.size()) << at;
                for (size_t i = 0; i < got.size(); ++i) {
                    EXPECT_EQ(named(got[i]), named(want[i])) << at;
                    for (int c = 0; c < 2; ++c) {
                        EXPECT_NEAR(got[i].rect.min[c], want[i].rect.min[c], 1e-3f) << named(want[i]) << at;
                        EXPECT_NEAR(got[i].rect.max[c], want[i].rect.max[c], 1e-3f) << named(want[i]) << at;
                    }
                    bubblesSeen += std::string(want[i].kind) == "bubble";
                }
                // The shown bubbles' nodes stand where every frame's pass left them (a hidden one is
                // placed again before it shows).
                ASSERT_EQ(bubbles->childCount(), referenceBubbles->childCount()) << at;
                for (size_t i = 0; i < bubbles->childCount(); ++i) {
                    const SceneNode& a = *bubbles->child(i);
                    const SceneNode& b = *referenceBubbles->child(i);
                    ASSERT_EQ(a.activeInHierarchy(), b.activeInHierarchy()) << "bubble " << i << at;
                    if (b.activeInHierarchy()) {
                        EXPECT_NEAR(glm::distance(a.position(), b.position()), 0, 1e-3f)
                            << "bubble " << i << at;
                    }
                }
            }
            EXPECT_GT(bubblesSeen, 20u) << "too few bubbles to compare" << where;
        }
}

// Two cards on a bare screen, the pass over them, and nothing else: the order in which bubbles give
// way is the order in which they first showed, not that of the nodes.
struct TwoBubbles {
    World world;
    SceneNode* parent = nullptr;
    SceneNode* bubble[2] = {};
    ScreenLabelPlacement* pass = nullptr;
    static constexpr Vec2 middle{195, 422};

    explicit TwoBubbles(bool drawn) {
        world.setViewportSize(Vec2(390, 844));
        world.screen().setDrawn(drawn);
        world.createNode("Camera").addComponent<Camera>();
        parent = &world.createNode("BubbleParent");
        for (int i = 0; i < 2; ++i) {
            bubble[i] = &world.createNode(i == 0 ? "A" : "B", parent);
            world.createNode("Card", bubble[i]).addComponent<UIRect>().size = Vec2(120, 70);
            bubble[i]->setPosition(Vec3(middle, 0));
            bubble[i]->setActive(false);
        }
        auto placement = std::make_unique<ScreenLabelPlacement>(world, *parent);
        pass = placement.get();
        world.addSubsystem(std::move(placement));
    }
};

TEST(ScreenLabelPlacement, PlacedWhenAskedTheFirstShownKeepsItsPlaceAsEveryFramePlacingGives) {
    struct Step {
        const char* what;
        void (*act)(TwoBubbles&);
        bool ask = true; // whether the placing is asked for after this step
    };
    const Step steps[] = {
        {"B shows", [](TwoBubbles& t) { t.bubble[1]->setActive(true); }, false},
        {"A shows over it", [](TwoBubbles& t) { t.bubble[0]->setActive(true); }},
        {"nothing changes", [](TwoBubbles&) {}},
        {"B's owner puts it a little aside",
         [](TwoBubbles& t) { t.bubble[1]->setPosition(Vec3(TwoBubbles::middle + Vec2(30, 10), 0)); }},
        {"B hides", [](TwoBubbles& t) { t.bubble[1]->setActive(false); }},
        {"B shows again", [](TwoBubbles& t) { t.bubble[1]->setActive(true); }},
    };
    TwoBubbles every(true), asked(false);
    bool aMoved = false;
    for (const Step& step : steps) {
        step.act(every);
        step.act(asked);
        every.world.advance(1.0 / 60);
        asked.world.advance(1.0 / 60);
        if (!step.ask)
            continue;
        asked.pass->refresh();
        const auto& got = asked.pass->placed();
        const auto& want = every.pass->placed();
        ASSERT_EQ(got.size(), want.size()) << step.what;
        for (size_t i = 0; i < got.size(); ++i) {
            EXPECT_EQ(named(got[i]), named(want[i])) << step.what;
        }
        for (int i = 0; i < 2; ++i) {
            EXPECT_EQ(asked.bubble[i]->position(), every.bubble[i]->position())
                << step.what << ", bubble " << i;
        }
        aMoved = aMoved || every.bubble[0]->position() != Vec3(TwoBubbles::middle, 0);
        if (std::string(step.what) == "A shows over it") {
            EXPECT_EQ(every.bubble[1]->position(), Vec3(TwoBubbles::middle, 0)) << "B showed first and stays";
        }
    }
    EXPECT_TRUE(aMoved) << "A never gave way: the case shows nothing";
}

} // namespace
} // namespace sk
