// A definition the layout cannot carry: nothing is built, the player sees the loading screen with a
// message, and nothing later reaches the missing level.
#include "FlowScene.h"

#include "common/JsonLevelProperties.h"
#include "common/JsonLevelSave.h"
#include "engine/core/Input.h"
#include "engine/core/ScopedLogCapture.h"
#include "engine/ui/UIText.h"
#include "flow/BuiltInLevels.h"
#include "flow/LevelControl.h"
#include "flow/LevelCreate.h"
#include "flow/MainControl.h"
#include "level/LevelPC.h"
#include "prefabs/LevelPrefab.h"
#include "presentation/PanelMain.h"
#include "services/KVInternetSend.h"

#include <gtest/gtest.h>

namespace sk::test {
namespace {

// rfind with start position 0 can match at the very beginning and nowhere else, which makes it a
// prefix test.
bool hasLineStartingWith(const ScopedLogCapture& log, const std::string& head) {
    for (const auto& line : log.lines())
        if (line.rfind(head, 0) == 0)
            return true;
    return false;
}

TEST(CreationFailure, LayoutThatLacksWhatTheDefinitionAsksForBuildsNothing) {
    struct Case {
        const char* name;
        FlowOptions options;
    };
    // The numbers passed to fixtureLayout after the ground are stalls, waiting spots and camera
    // positions. Each built-in definition asks for at least 12 stalls and 4 spots, so 11 and 3 are
    // one short even for the smallest. Each layout case lowers one number and keeps the others
    // ample, so that it fails for one reason.
    const Case cases[] = {
        {"too few stalls", {[](int g) { return fixtureLayout(g, 11, 5, 4); }}},
        {"too few waiting spots", {[](int g) { return fixtureLayout(g, 14, 3, 4); }}},
        {"too few camera positions", {[](int g) { return fixtureLayout(g, 14, 5, 3); }}},
        {"no camera position", {[](int g) { return fixtureLayout(g, 14, 5, 0); }}},
        {"no template", {nullptr, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The development keys must be switched on here, otherwise the key presses further down
        // would do nothing and prove nothing.
        PlatformServices services = memoryServices(true);
        // Has to exist before the scene starts the game, because the line looked for is written
        // during creation.
        ScopedLogCapture log;
        FlowScene s(services, c.options);
        s.startGame();

        EXPECT_TRUE(hasLineStartingWith(log, "Level kurulamadı: "));
        EXPECT_FALSE(s.control->currentLevel);
        EXPECT_EQ(s.gameGround->childCount(), 0u);
        EXPECT_TRUE(s.loadingShown());
        SceneNode* message = s.pm->loadingUI->find("TextMessage");
        // Stops before the pointer is used. It ends the whole test, so the remaining cases are not
        // run.
        ASSERT_NE(message, nullptr);
        EXPECT_TRUE(message->activeSelf());
        EXPECT_FALSE(message->getComponent<UIText>()->text.empty());

        // The game start found no level: no report, no snapshot.
        EXPECT_TRUE(s.sender->sentRecords().empty());
        EXPECT_FALSE(s.store().hasKey(JsonLevelSave::storeKey));

        // Nothing later reaches the missing level: money, the finish, the development keys.
        s.control->addMoney(50, false, Vec3(0));
        s.control->addMoney(50, true, Vec3(0));
        s.control->gameEnd(1);
        s.control->internetControlFunc();
        // Each key gets a frame of its own, so that every press is handled separately.
        for (Key key : {Key::A, Key::T, Key::Q, Key::R, Key::P, Key::B, Key::W, Key::Num1}) {
            s.world.input().tapKey(key);
            s.world.advance(1.0 / 60);
        }
        // Gives delayed work time to run. Changing the level, for example, builds the next one 0.4
        // s after the key press, well within these 5 s.
        s.world.advance(5);
        EXPECT_TRUE(s.sender->sentRecords().empty());
        EXPECT_FALSE(s.store().hasKey(JsonLevelSave::storeKey));
        EXPECT_TRUE(s.loadingShown());
    }
}

TEST(CreationFailure, BuiltInTemplatesCarryTheirDefinitions) {
    World world;
    for (int g = 1; g <= BuiltInLevels::count; ++g) {
        SCOPED_TRACE("ground " + std::to_string(g));
        const PrefabPtr prefab = LevelPrefab::builtIn(g);
        ASSERT_TRUE(prefab);
        SceneNode& node = prefab->instantiate(world);
        // The node is needed for its layout data alone; the world is not advanced in this test.
        node.setActive(false);
        const LevelPC* level = node.getComponent<LevelPC>();
        ASSERT_NE(level, nullptr);
        JsonLevelProperties definition;
        ASSERT_TRUE(definition.setStringToParse(BuiltInLevels::definition(g)));
        // An empty text means that the template has what the definition asks for. Ground and
        // definition share the number g, as in the built-in definitions.
        EXPECT_EQ(LevelCreate::templateProblem(definition, *level), "");
    }
}

} // namespace
} // namespace sk::test
