#include "prefabs/ScreenLabelPlacement.h"

#include "engine/core/Input.h"
#include "engine/core/ScopedLogCapture.h"
#include "engine/core/World.h"
#include "engine/scene/Camera.h"
#include "engine/services/MemoryPrefStore.h"
#include "engine/services/PlatformServices.h"
#include "flow/LevelControl.h"
#include "level/LevelPC.h"
#include "prefabs/GameScene.h"
#include "prefabs/HudPrefab.h"

#include <gtest/gtest.h>

#include <string>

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

// What the browser test asks of the page, asked here of the pass itself on every level: with every
// element open, the numbers and bubbles shown keep clear of one another, of the top bar and of the edges.
TEST(ScreenLabelPlacement, KeepsNumbersAndBubblesClearWithEveryElementOpen) {
    for (Vec2 screen : {Vec2(390, 844), Vec2(844, 390), Vec2(1080, 1920)})
        for (int n : {1, 2, 6}) {
            ScopedLogCapture log;
            World world;
            world.setViewportSize(screen);
            PlatformServices services;
            services.store = std::make_unique<MemoryPrefStore>();
            services.developmentBuild = true;
            SceneNode& root = buildGameScene(world, services);
            world.advance(3);
            LevelControl& control = *root.getComponent<LevelControl>();
            // The next level, n - 1 times: the development key, as the browser test presses it.
            for (int k = 1; k < n; ++k) {
                world.input().tapKey(Key::Right);
                world.advance(1);
            }
            world.advance(5);
            // Every element open: the development key, as the browser test presses it.
            world.input().tapKey(Key::T);
            world.advance(4);
            const LevelPC* level = control.currentLevel.get();
            ASSERT_NE(level, nullptr);
            ASSERT_FALSE(level->state().cameraSetPositions.empty());
            const SceneNode* last = level->state().cameraSetPositions.back().get();
            ASSERT_NE(last, nullptr);
            ASSERT_LT(glm::distance(world.mainCamera()->node().position(), last->position()), 1e-3f)
                << "every element open moves the camera to the last area";
            const auto* pass = world.subsystem<ScreenLabelPlacement>();
            ASSERT_NE(pass, nullptr);
            const std::string where = " at " + std::to_string(int(screen.x)) + "x" +
                                      std::to_string(int(screen.y)) + " on level " + std::to_string(n);
            const auto& items = pass->placed();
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
                if (std::string(items[i].kind) == "bubble")
                    EXPECT_FALSE(overlap(r, bottom)) << named(items[i]) << " over the bottom bar" << where;
                for (size_t j = i + 1; j < items.size(); ++j)
                    EXPECT_FALSE(overlap(r, items[j].rect))
                        << named(items[i]) << " overlaps " << named(items[j]) << where;
            }
            EXPECT_GT(numbers, 0u) << where;
        }
}

} // namespace
} // namespace sk
