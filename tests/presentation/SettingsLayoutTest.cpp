// Where the settings cog and its panel land on screens of several shapes: the cog inside the top bar,
// clear of the caption and the money counter, big enough for a thumb; the panel's buttons on screen.

#include "engine/core/World.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/UIRect.h"
#include "prefabs/HudPrefab.h"
#include "prefabs/SettingsPrefab.h"
#include "presentation/HudScaler.h"

#include <gtest/gtest.h>

#include <string>

namespace sk {
namespace {

bool overlap(const ScreenRect& a, const ScreenRect& b) {
    return a.min.x < b.max.x && b.min.x < a.max.x && a.min.y < b.max.y && b.min.y < a.max.y;
}

// Here the comparisons allow equality, so a rectangle flush with the outer edge still counts as
// inside.
bool inside(const ScreenRect& inner, const ScreenRect& outer) {
    return inner.min.x >= outer.min.x && inner.min.y >= outer.min.y && inner.max.x <= outer.max.x &&
           inner.max.y <= outer.max.y;
}

TEST(SettingsLayout, TheCogSitsInTheTopBarClearOfTheCaptionAndCounterOnEveryScreen) {
    for (const Vec2 screen :
         {Vec2(1080, 1920), Vec2(1170, 2532), Vec2(750, 1334), Vec2(1536, 2048), Vec2(1920, 1080)}) {
        SCOPED_TRACE(std::to_string(int(screen.x)) + " x " + std::to_string(int(screen.y)));
        World world;
        world.setViewportSize(screen);
        SceneNode& hud = HudPrefab::build(world);
        // Switched on before the step and the layout below, so the buttons are measured with the
        // panel showing.
        hud.find(std::string(SettingsPrefab::panelName))->setActive(true);
        world.advance(0.05);
        hud.getComponent<Canvas>()->layout();
        const auto rectOf = [&](const std::string& path) {
            // A missing node fails with its path and gives a default rectangle instead of a null
            // dereference, so the remaining checks still run.
            const SceneNode* n = hud.find(path);
            EXPECT_TRUE(n) << path;
            return n ? n->getComponent<UIRect>()->screenRect() : ScreenRect{};
        };
        const ScreenRect cog = rectOf(std::string(HudPrefab::gameName) + "/" + SettingsPrefab::buttonName);
        const float scale = HudScaler::scaleForScreen(screen);
        // The minimum is in scaled units: at a scale of 0.5 the cog needs at least 60 screen
        // pixels across.
        EXPECT_GE(cog.size().x, 120 * scale) << "a thumb's width";
        EXPECT_TRUE(inside(cog, HudPrefab::topBarOnScreen(screen))) << "in the top bar";
        EXPECT_TRUE(inside(cog, ScreenRect{Vec2(0), screen})) << "on the screen";
        for (const char* other : {"TextPersonCount", "Money"})
            EXPECT_FALSE(overlap(cog, rectOf(std::string(HudPrefab::gameName) + "/" + other))) << other;
        for (const char* button : {SettingsPrefab::soundName, SettingsPrefab::musicName,
                                   SettingsPrefab::vibrationName, SettingsPrefab::resumeName})
            EXPECT_TRUE(inside(rectOf(std::string(SettingsPrefab::panelName) + "/Panel/" + button),
                               ScreenRect{Vec2(0), screen}))
                << button;
    }
}

} // namespace
} // namespace sk
