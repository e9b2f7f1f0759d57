#include "prefabs/GameSceneBuilder.h"
#include "app/headless/GameProbe.h"
#include "customers/PersonPC.h"
#include "engine/core/ScopedLogCapture.h"
#include "engine/core/World.h"
#include "engine/scene/Camera.h"
#include "engine/services/MemoryPrefStore.h"
#include "engine/services/PlatformServices.h"
#include "engine/ui/UIImage.h"
#include "engine/ui/UIText.h"
#include "fixtures/ToiletPC.h"
#include "flow/LevelControl.h"
#include "level/LevelPC.h"
#include "prefabs/GameScene.h"
#include "prefabs/HudPrefab.h"
#include "presentation/PanelGame.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <string>

namespace sk {
namespace {

// Every node's path, depth first, in creation order.
void collectPaths(const SceneNode& node, const std::string& parent, std::string& out) {
    const std::string path = parent + "/" + node.name();
    out += path + (node.activeSelf() ? "\n" : " (inactive)\n");
    for (const auto& child : node.children())
        collectPaths(*child, path, out);
}

// A game built at once and one built in two steps, with their services.
struct Game {
    Game() {
        world.setViewportSize(Vec2(1080, 1920));
        services.store = std::make_unique<MemoryPrefStore>();
    }
    World world;
    PlatformServices services;
    Ref<SceneNode> root;
};

// The state line without object ids, which count across every world of the process.
nlohmann::ordered_json withoutIds(nlohmann::ordered_json state) {
    if (state.is_object()) {
        state.erase("id");
        for (auto& [key, value] : state.items())
            value = withoutIds(value);
    } else if (state.is_array()) {
        for (auto& value : state)
            value = withoutIds(value);
    }
    return state;
}

std::string treeOf(World& world) {
    std::string out;
    for (const auto& node : world.roots())
        collectPaths(*node, "", out);
    return out;
}

TEST(GameSceneBuilder, FirstStepIsTheLoadingScreenAloneOverAnEmptyRestroom) {
    ScopedLogCapture quiet;
    Game game;
    GameSceneBuilder builder(game.world, game.services);
    SceneNode& root = builder.buildLoadingScreen();

    SceneNode* hud = game.world.findNode(HudPrefab::rootName);
    ASSERT_NE(hud, nullptr);
    SceneNode* loading = hud->find(HudPrefab::loadingName);
    ASSERT_NE(loading, nullptr);
    EXPECT_TRUE(loading->activeInHierarchy());
    ASSERT_NE(loading->getComponent<UIImage>(), nullptr);
    SceneNode* text = loading->find("TextLoading");
    ASSERT_NE(text, nullptr);
    EXPECT_EQ(text->getComponent<UIText>()->text, "Loading...");
    EXPECT_NE(game.world.mainCamera(), nullptr);
    // Nothing the loading screen hides is made yet: no room, no templates, no customers or stalls.
    for (const char* name : {"Room", "GamePooling", "GameGround", "GameEndEffects"})
        EXPECT_EQ(root.find(name), nullptr) << name;
    EXPECT_TRUE(game.world.componentsOfType<PersonPC>().empty());
    EXPECT_TRUE(game.world.componentsOfType<ToiletPC>().empty());
    // Nor the bubbles' template and pictures, the slowest part of the HUD to paint.
    const PanelGame* panel = hud->getComponent<PanelGame>();
    ASSERT_NE(panel, nullptr);
    EXPECT_EQ(hud->find("sampleBubble"), nullptr);
    EXPECT_TRUE(panel->smilePositiveSprites.empty());
    EXPECT_TRUE(panel->toiletTypeSprites.empty());

    EXPECT_EQ(&builder.buildRest(), &root);
    EXPECT_NE(root.find("GamePooling"), nullptr);
    // The template then stands where the HUD keeps it, right after the bubbles' parent.
    SceneNode* sample = hud->find("sampleBubble");
    ASSERT_NE(sample, nullptr);
    EXPECT_EQ(panel->sampleBubble.get(), sample);
    EXPECT_EQ(sample->siblingIndex(), hud->find("BubbleParent")->siblingIndex() + 1);
    EXPECT_FALSE(panel->smilePositiveSprites.empty());
}

TEST(GameSceneBuilder, TwoStepsBuildAndPlayWhatOneBuildDoes) {
    ScopedLogCapture quiet;
    Game once, twice;
    once.root = buildGameScene(once.world, once.services);
    GameSceneBuilder builder(twice.world, twice.services);
    builder.buildLoadingScreen();
    twice.root = builder.buildRest();
    ASSERT_EQ(treeOf(twice.world), treeOf(once.world));

    // The level starts after the loading screen and plays the same, frame for frame.
    GameProbe probeOnce(once.world, once.root), probeTwice(twice.world, twice.root);
    for (int second = 1; second <= 20; ++second) {
        once.world.advance(1.0);
        twice.world.advance(1.0);
        ASSERT_EQ(withoutIds(probeTwice.stateJson(1)).dump(), withoutIds(probeOnce.stateJson(1)).dump())
            << "after " << second << " s";
    }
    LevelControl* control = twice.root->getComponent<LevelControl>();
    ASSERT_TRUE(control->currentLevel);
    EXPECT_FALSE(twice.world.componentsOfType<PersonPC>().empty());
}

TEST(GameSceneBuilder, RestAloneBuildsTheWholeScene) {
    ScopedLogCapture quiet;
    Game once, rest;
    buildGameScene(once.world, once.services);
    GameSceneBuilder(rest.world, rest.services).buildRest();
    EXPECT_EQ(treeOf(rest.world), treeOf(once.world));
}

} // namespace
} // namespace sk
