#include "engine/core/ScopedLogCapture.h"
#include "engine/core/World.h"
#include "engine/physics/TriggerVolume.h"
#include "engine/scene/Camera.h"
#include "engine/services/MemoryPrefStore.h"
#include "engine/services/PlatformServices.h"
#include "fixtures/ToiletPC.h"
#include "fixtures/WaitPointPC.h"
#include "flow/LevelControl.h"
#include "flow/LevelCreate.h"
#include "level/LevelPC.h"
#include "prefabs/GameScene.h"
#include "prefabs/HudPrefab.h"
#include "prefabs/LayoutRules.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>

namespace sk {
namespace {

std::string rounded(float v) {
    char buf[16];
    std::snprintf(buf, sizeof buf, "%.0f", double(v));
    return buf;
}

std::string shapeName(Vec2 s) {
    return std::to_string(int(s.x)) + "x" + std::to_string(int(s.y));
}

// The game on one level at one screen shape, its camera driven between areas the way the unlock
// pass drives it.
struct MovingCamera {
    ScopedLogCapture quiet;
    World world;
    PlatformServices services;
    LevelPC* level = nullptr;

    MovingCamera(int definition, Vec2 screen) {
        world.setViewportSize(screen);
        services.store = std::make_unique<MemoryPrefStore>();
        SceneNode& root = buildGameScene(world, services);
        world.advance(1.0);
        auto& control = *root.getComponent<LevelControl>();
        if (definition != 1) {
            world.destroy(control.currentLevel->node());
            world.advance(1.0 / 60.0);
            control.levelNumber = definition;
            root.getComponent<LevelCreate>()->levelCerate1_Level();
            world.advance(0.3);
        }
        level = control.currentLevel.get();
    }

    void goTo(int area, bool animated) {
        level->setCameraIndexPosition(area, animated);
        level->setUpState().currentCameraPositionIndex = area;
    }

    // Every price and video tap volume of the stalls and spots up to `area`, whatever their state: the
    // unlock pass offers the new area's as the camera sets out, and earlier offers stay open.
    std::string firstLabelOffScreen(int area) const {
        std::string found;
        for (const auto& t : level->state().toiletPCsList)
            if (found.empty() && t->cameraIndex <= area)
                checkLabels(t->node(), t->node().name(), found);
        for (const auto& w : level->state().waitPointPCsList)
            if (found.empty() && w->cameraIndex <= area)
                checkLabels(w->node(), w->node().name(), found);
        return found;
    }

    void checkLabels(const SceneNode& n, const std::string& element, std::string& found) const {
        const std::string& tag = n.tag();
        const auto* v = n.getComponent<TriggerVolume>();
        if (v && (tag == "KVToiletMoney" || tag == "KVToiletVideo" || tag == "KVWaitPointMoney" ||
                  tag == "KVWaitPointVideo")) {
            const Camera& cam = *world.mainCamera();
            const Vec2 size = world.viewportSize();
            const ScreenRect top = HudPrefab::topBarOnScreen(size),
                             bottom = HudPrefab::bottomBarOnScreen(size);
            const WorldShape s = v->worldShape();
            // The eight corners, then the centre, where the tap lands: clear of the HUD's bars too.
            for (int c = 0; c < 9 && found.empty(); ++c) {
                Vec3 p = s.center;
                for (int a = 0; a < 3 && c < 8; ++a)
                    p += s.axes[a] * (s.halfSize[a] * ((c >> a) & 1 ? 1.0f : -1.0f));
                const Vec3 px = cam.worldToScreenPoint(p);
                const bool off = !(px.z > 0) || px.x < 0 || px.y < 0 || px.x > size.x || px.y > size.y;
                const bool underBar = c == 8 && (top.contains(Vec2(px)) || bottom.contains(Vec2(px)));
                if (off || underBar)
                    found = element + " " + tag + (off ? " off the screen" : " under a HUD bar") + " at (" +
                            rounded(px.x) + ", " + rounded(px.y) + ")";
            }
        }
        for (const auto& child : n.children())
            if (found.empty())
                checkLabels(*child, element, found);
    }
};

// While the camera moves to the next area the player may tap any offer: the new area's, made as the
// camera sets out, and those still open from before. Each stays wholly on screen and clear of the bars
// at every frame of every move, on every screen shape the layout rules check.
class CameraMoveTaps : public testing::TestWithParam<int> {};

TEST_P(CameraMoveTaps, OffersStayOnScreenAtEveryFrameOfEveryMove) {
    for (Vec2 screen : LayoutRules::screenShapes()) {
        MovingCamera game(GetParam(), screen);
        ASSERT_NE(game.level, nullptr);
        const int areas = int(game.level->state().cameraSetPositions.size());
        ASSERT_GE(areas, 2);
        for (int to = 1; to < areas; ++to) {
            game.goTo(to - 1, false);
            game.world.advance(0.5);
            game.goTo(to, true);
            for (int frame = 1; frame <= 90; ++frame) {
                game.world.advance(1.0 / 60.0);
                const std::string off = game.firstLabelOffScreen(to);
                ASSERT_TRUE(off.empty())
                    << "definition " << GetParam() << " at " << shapeName(screen) << ", camera " << to - 1
                    << " to " << to << ", frame " << frame << ": " << off;
            }
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Definitions, CameraMoveTaps, testing::Range(1, 7));

} // namespace
} // namespace sk
