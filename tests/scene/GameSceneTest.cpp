/*
 * Checks that the assembled game scene is wired and filled as its controllers need, and that level
 * templates match the layout data they are made from. Expected counts for templates and
 * definitions are read from the built-in layouts, so a layout can change without these checks
 * being edited. The template test works on bare nodes in a world of its own, while the others
 * share a fixture holding a complete scene. That scene has no level until time is advanced, so a
 * test that reads the current level lets the world run first, and may then swap in another
 * definition.
 */
#include "prefabs/GameScene.h"
#include "common/EnumDirection.h"
#include "common/KVCatch.h"
#include "customers/PersonPC.h"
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
#include "flow/MainControl.h"
#include "level/LevelPC.h"
#include "prefabs/LevelLayout.h"
#include "prefabs/LevelPrefab.h"
#include "presentation/PanelAdmin.h"
#include "presentation/PanelMain.h"
#include "services/KVInternetSend.h"

#include <gtest/gtest.h>

#include <set>

namespace sk {
namespace {

// Uses EXPECT because the fatal ASSERT macros return without a value and cannot be used in a
// function that returns one. A failed load therefore marks the test as failed and still hands back
// the layout as it stands.
LevelLayout layoutOf(int g) {
    LevelLayout layout;
    std::string error;
    EXPECT_TRUE(builtInLevelLayout(g, layout, error)) << error;
    return layout;
}

TEST(LevelTemplate, CarriesEveryNodeTheLevelLooksUpAndCopiesPointIntoTheCopy) {
    ScopedLogCapture log;
    World world;
    const LevelLayout layout = layoutOf(2);
    SceneNode& original = world.instantiate(LevelPrefab::make(layout));
    // The second instance is made from the first one, already in the world, and not from the
    // template. Running the same checks on both shows whether copying redirects the level's
    // references.
    SceneNode& copy = world.instantiate(original);
    for (SceneNode* root : {&original, &copy}) {
        auto* level = root->getComponent<LevelPC>();
        ASSERT_NE(level, nullptr);
        for (const Ref<SceneNode>* ref :
             {&level->state().nextAreaTrf, &level->state().parentWaitPoint, &level->state().parentToilets,
              &level->state().parentWalkPoint, &level->state().parentExitPoint}) {
            ASSERT_TRUE(*ref);
            // A reference that was copied without being redirected would still be set, but would
            // point into the original. Only this check, made against the copy's root, tells the
            // two apart.
            EXPECT_TRUE((*ref)->isChildOf(*root));
        }
        EXPECT_EQ(root->find(LevelPrefab::cameraParentName)->childCount(), layout.cameras.size());
        EXPECT_EQ(level->state().parentToilets->childCount(), layout.stalls.size());
        EXPECT_EQ(level->state().parentWaitPoint->childCount(), layout.spots.size());
        for (const char* path : {"NextArea/TextMoney", "NextArea/Text", "NextArea/Back1", "NextArea/Back2",
                                 LevelPrefab::bubblePointName, LevelPrefab::bubblePoint2Name})
            EXPECT_NE(root->find(path), nullptr) << path;
        bool finishTap = false;
        // Tag and volume must sit on the same child: a tagged node without a volume, next to an
        // untagged one with a volume, does not count.
        for (const auto& c : level->state().nextAreaTrf->children())
            finishTap = finishTap || (c->compareTag("KVNextArea") && c->getComponent<TriggerVolume>());
        EXPECT_TRUE(finishTap);
        // The exit volume removes leaving customers through this copy's own level.
        auto* exit = root->find(LevelPrefab::exitVolumeName)->getComponent<KVCatch>();
        ASSERT_NE(exit, nullptr);
        EXPECT_EQ(exit->catchType, EnumCatchType::DestroyPerson);
        EXPECT_EQ(exit->catchReceiver.get(), level);
    }
    // Element names carry the area and the number the level reads from them.
    EXPECT_EQ(original.getComponent<LevelPC>()->state().parentToilets->child(0)->name(),
              "Toilet-" + std::to_string(layout.stalls[0].area) + "-" +
                  std::to_string(layout.stalls[0].number));
    // Spot names hold only the area, with no number after it as stalls have. Child 4 is compared
    // with spot 4, so the template has to keep the layout's order, and definition 2 needs at least
    // five spots.
    EXPECT_EQ(original.getComponent<LevelPC>()->state().parentWaitPoint->child(4)->name(),
              "WaitPoint-" + std::to_string(layout.spots[4].area));
}

class GameSceneTest : public testing::Test {
  protected:
    GameSceneTest() {
        // Screen size and preference store are set before the scene is built on them. The root
        // controller keeps a pointer to services, so the tests must use this member and not a
        // copy.
        world.setViewportSize(Vec2(1080, 1920));
        services.store = std::make_unique<MemoryPrefStore>();
        root = &buildGameScene(world, services);
    }
    LevelControl& control() { return *root->getComponent<LevelControl>(); }

    // Builds definition n as the live level, in place of the current one.
    LevelPC& build(int n) {
        // There is no current level before the first one has started, in which case nothing needs
        // destroying. The frame that follows lets the old level go before the new one is made.
        if (LevelPC* current = control().currentLevel.get())
            world.destroy(current->node());
        world.advance(1.0 / 60.0);
        // The number is set first because the creation call takes no argument. The 0.3 s after it
        // give the new level time to start before it is read. The returned reference lasts only
        // until the next build, which destroys that level.
        control().levelNumber = n;
        root->getComponent<LevelCreate>()->levelCerate1_Level();
        world.advance(0.3);
        LevelPC* level = control().currentLevel.get();
        EXPECT_NE(level, nullptr);
        return *level;
    }

    ScopedLogCapture log;
    World world;
    PlatformServices services;
    SceneNode* root = nullptr;
};

TEST_F(GameSceneTest, SetsEveryReferenceTheControllersRead) {
    auto* mc = root->getComponent<MainControl>();
    ASSERT_NE(mc, nullptr);
    EXPECT_EQ(mc->services, &services);
    EXPECT_TRUE(mc->pm);
    EXPECT_TRUE(mc->panelAdmin);
    EXPECT_TRUE(mc->internetUI);
    EXPECT_TRUE(mc->kVInternetSend);
    EXPECT_TRUE(mc->kVInternetSendFirstSetting);
    // One sender linked to both fields would pass the two checks above.
    EXPECT_NE(mc->kVInternetSend.get(), mc->kVInternetSendFirstSetting.get());
    LevelControl& c = control();
    ASSERT_TRUE(c.gameGround && c.gamePooling && c.samplerPerson && c.sampleToilet);
    EXPECT_TRUE(c.gameEndAnimation1 && c.gameEndAnimation2);
    EXPECT_FALSE(c.gamePooling->activeSelf());
    // Fatal, because the loop below indexes six entries.
    ASSERT_EQ(c.sampleLevels.size(), 6u);
    for (size_t g = 0; g < 6; ++g) {
        ASSERT_TRUE(c.sampleLevels[g]) << g;
        // The list counts from zero and the names from one: entry 0 is Level1 and entry 5 is
        // Level6.
        EXPECT_EQ(c.sampleLevels[g]->name(), "Level" + std::to_string(g + 1));
    }
    EXPECT_NE(world.mainCamera(), nullptr);
}

// Only the level being played is in the scene: templates are built when their level is, and a level
// that is replaced leaves nothing behind.
TEST_F(GameSceneTest, HoldsNoLevelButTheOnePlayed) {
    const auto levelsInScene = [&] { return root->getComponentsInChildren<LevelPC>(true).size(); };
    EXPECT_EQ(levelsInScene(), 0u);
    world.advance(1.0);
    ASSERT_TRUE(control().currentLevel);
    EXPECT_EQ(levelsInScene(), 1u);
    EXPECT_TRUE(control().currentLevel->node().isChildOf(*control().gameGround));

    // This reference must not be used after build(1) below, which destroys the level it names.
    LevelPC& six = build(6);
    EXPECT_EQ(levelsInScene(), 1u);
    EXPECT_EQ(six.node().name(), "Level6");
    build(1);
    EXPECT_EQ(levelsInScene(), 1u);
}

TEST_F(GameSceneTest, StartsLevelOneWithItsFirstStatesOnCameraZero) {
    world.advance(1.0);
    LevelPC* level = control().currentLevel.get();
    ASSERT_NE(level, nullptr);
    // The two size checks are fatal because the lines below index into both lists.
    ASSERT_EQ(level->state().toiletPCsList.size(), 12u);
    ASSERT_EQ(level->state().waitPointPCsList.size(), 4u);
    // The first four stalls cover all three values expected here: 2 for the first two, then 1,
    // then 0. The spots go straight from 2 to 0.
    EXPECT_EQ(level->state().toiletPCsList[0]->isOpenToilet, 2);
    EXPECT_EQ(level->state().toiletPCsList[1]->isOpenToilet, 2);
    EXPECT_EQ(level->state().toiletPCsList[2]->isOpenToilet, 1);
    EXPECT_EQ(level->state().toiletPCsList[3]->isOpenToilet, 0);
    EXPECT_EQ(level->state().waitPointPCsList[0]->isOpened, 2);
    EXPECT_EQ(level->state().waitPointPCsList[1]->isOpened, 0);
    EXPECT_EQ(level->state().currentCameraPositionIndex, 0);
    const LevelLayout layout = layoutOf(1);
    const Vec3 cam = world.mainCamera()->node().position();
    // A distance cannot be negative, so this allows the camera to be at most 0.001 units from the
    // layout's first position, leaving room for float rounding.
    EXPECT_NEAR(glm::distance(cam, layout.cameras[0].position), 0.0f, 1e-3f);
    EXPECT_TRUE(level->node().isChildOf(*control().gameGround));
    EXPECT_FALSE(level->state().nextAreaTrf->activeSelf());
}

// Every definition builds from its own template with both sides and a few turned stalls, so every
// kind of requirement can occur.
TEST_F(GameSceneTest, EveryDefinitionBuildsWithLeftRightAndTurnedStalls) {
    // Lets the game start its own first level, so that the first build has one to replace.
    world.advance(1.0);
    // Gathers directions over all six definitions, while the set inside the loop starts empty for
    // each. Left and Right must therefore occur in every definition, but Up and Down only
    // somewhere among the six.
    std::set<EnumDirection> all;
    for (int n = 1; n <= 6; ++n) {
        LevelPC& level = build(n);
        const LevelLayout layout = layoutOf(n);
        EXPECT_EQ(level.state().toiletPCsList.size(), layout.stalls.size()) << n;
        EXPECT_EQ(level.state().waitPointPCsList.size(), layout.spots.size()) << n;
        std::set<EnumDirection> sides;
        for (const auto& t : level.state().toiletPCsList) {
            sides.insert(t->direction);
            all.insert(t->direction);
            EXPECT_NE(t->direction, EnumDirection::Blank) << n << " " << t->node().name();
        }
        EXPECT_TRUE(sides.count(EnumDirection::Left) && sides.count(EnumDirection::Right)) << n;
        // The camera rows the definition's unlock records name: 0 to 3.
        EXPECT_GE(level.state().cameraSetPositions.size(), 4u);
    }
    EXPECT_TRUE(all.count(EnumDirection::Up) && all.count(EnumDirection::Down));
}

} // namespace
} // namespace sk
