// Choosing and building the level at launch: the stored level number, a resumed snapshot, the cycle of
// six definitions, and snapshots that cannot be laid over the level.
#include "FlowScene.h"

#include "common/JsonLevelSave.h"
#include "engine/core/ScopedLogCapture.h"
#include "engine/scene/Camera.h"
#include "engine/ui/UIText.h"
#include "fixtures/ToiletPC.h"
#include "fixtures/WaitPointPC.h"
#include "flow/LevelControl.h"
#include "flow/MainControl.h"
#include "level/LevelPC.h"
#include "presentation/PanelGame.h"
#include "presentation/PanelMain.h"
#include "services/KVInternetSend.h"
#include "services/KvStatics.h"

#include <gtest/gtest.h>

namespace sk::test {
namespace {

// A stall whose reference is gone gives -1 and keeps its place in the list, so positions still
// match those in the snapshot.
std::vector<int32_t> stallStates(const LevelPC& level) {
    std::vector<int32_t> out;
    for (const auto& t : level.state().toiletPCsList)
        out.push_back(t ? t->isOpenToilet : -1);
    return out;
}

std::vector<int32_t> spotStates(const LevelPC& level) {
    std::vector<int32_t> out;
    for (const auto& w : level.state().waitPointPCsList)
        out.push_back(w ? w->isOpened : -1);
    return out;
}

// Returns "?" when the panel or its text is missing, so the comparison fails with a readable value
// and the test doesn't crash.
std::string counterText(const FlowScene& s) {
    const PanelGame* panel = s.pm->panelGame.get();
    return panel && panel->monetTotalText ? panel->monetTotalText->text : "?";
}

// Needs at least one sent record, since back() on an empty list is undefined; call it after the
// game has started.
const KVInternetSend::SentRecord& lastRecord(const FlowScene& s) {
    return s.sender->sentRecords().back();
}

TEST(NewGame, FreshLaunchPlaysTheStoredLevelNumber) {
    PlatformServices services = memoryServices();
    storePlayerLevel(*services.store, 3);
    // Capturing starts before the scene is built, because the message about the missing snapshot
    // is logged during start-up.
    ScopedLogCapture log;
    FlowScene s(services);
    s.startGame();

    ASSERT_NE(s.level(), nullptr);
    EXPECT_EQ(s.control->levelNumber, 3);
    EXPECT_EQ(s.level()->state().levelProperties.levelNumber, 3);
    EXPECT_EQ(s.level()->state().levelNumber, 1) << "every live level reports itself as level 1";
    // Exactly one level hangs under the ground node, so the templates themselves were not placed
    // there.
    EXPECT_EQ(s.gameGround->childCount(), 1u);
    EXPECT_TRUE(log.contains("oğlum kayıtlı level yokmuşşşş ya la"));

    ASSERT_EQ(s.sender->sentRecords().size(), 1u);
    const auto& r = lastRecord(s);
    EXPECT_EQ(r.table, Enum_TableName::pellinor_game_completed);
    EXPECT_EQ(FlowScene::field(r.fields, "extra_type"), "0");
    EXPECT_EQ(FlowScene::field(r.fields, "extra_value"), "3");
    EXPECT_EQ(FlowScene::field(r.fields, "extra_value2"), "3");
    EXPECT_EQ(FlowScene::field(r.fields, "extra_info"),
              "Level Başladı: Level Number: 3, Level Number Ground : 3, Level String: 3, GameTime: 0");

    // The snapshot is written as soon as the game starts, with the definition's states and no money.
    ASSERT_TRUE(JsonLevelSave::isSaveLevel(s.store()));
    const JsonLevelSave stored = JsonLevelSave::getJson(s.store());
    EXPECT_EQ(stored.levelNumber, 3);
    EXPECT_EQ(stored.moneyTotal, 0);
    // The lists are compared with the live level and not with fixed numbers, so the test doesn't
    // depend on the definition's own states.
    EXPECT_EQ(stored.toiletOpenType, stallStates(*s.level()));
    EXPECT_EQ(stored.waitPointOpenType, spotStates(*s.level()));
    EXPECT_EQ(stored.toiletOpenType.size(), 14u) << "every stall of the template";
}

// The definition follows (levelNo - 1) % 6 + 1: 6 gives 6, 7 gives 1 and 8 gives 2. A stored 0
// must also end at definition 1 and not at an index before the first.
TEST(NewGame, LevelNumbersCycleThroughTheSixDefinitions) {
    struct Case {
        int levelNo;
        int definition;
    };
    for (const Case c : {Case{1, 1}, Case{6, 6}, Case{7, 1}, Case{8, 2}, Case{0, 1}}) {
        SCOPED_TRACE("level " + std::to_string(c.levelNo));
        PlatformServices services = memoryServices();
        storePlayerLevel(*services.store, c.levelNo);
        FlowScene s(services);
        s.startGame();
        ASSERT_NE(s.level(), nullptr);
        EXPECT_EQ(s.level()->state().levelProperties.levelNumber, c.definition);
        EXPECT_EQ(s.level()->state().levelProperties.levelGameGroundNumber, c.definition);
        EXPECT_EQ(s.control->levelNumber, c.levelNo) << "the player's number keeps counting";
    }
}

// The player record says 2 and the snapshot says 9, so each check shows which of the two the value
// came from.
TEST(NewGame, ResumesTheSnapshotOverTheFreshLevel) {
    PlatformServices services = memoryServices();
    storePlayerLevel(*services.store, 2);
    JsonLevelSave saved;
    saved.levelNumber = 9; // definition 3
    saved.gameTime = 125;
    // Only six of the fourteen stalls and three of the five spots are listed. A snapshot shorter
    // than the level is accepted, and just the listed elements are compared below.
    saved.toiletOpenType = {2, 2, 2, 1, 0, 1};
    saved.waitPointOpenType = {2, 2, 1};
    saved.moneyTotal = 340;
    saved.camerePositionIndex = 1;
    saved.currentPersonCount_FinishedToilet = 12;
    saved.currentPersonCount_Total = 15;
    JsonLevelSave::saveJson(*services.store, saved);

    ScopedLogCapture log;
    FlowScene s(services);
    s.startGame();

    LevelPC* level = s.level();
    ASSERT_NE(level, nullptr);
    EXPECT_EQ(s.control->levelNumber, 9) << "the snapshot's level, not the player record's";
    EXPECT_EQ(level->state().levelProperties.levelNumber, 3);
    EXPECT_TRUE(log.contains("oğlum kayıtlı level varmış ya la"));
    const auto states = stallStates(*level);
    // Only the first six states come from the snapshot, so the rest of the live list is left out
    // of the comparison.
    EXPECT_EQ(std::vector<int32_t>(states.begin(), states.begin() + 6), saved.toiletOpenType);
    const auto spots = spotStates(*level);
    EXPECT_EQ(std::vector<int32_t>(spots.begin(), spots.begin() + 3), saved.waitPointOpenType);
    EXPECT_EQ(level->state().moneyTotal, 340);
    EXPECT_EQ(counterText(s), "340");
    EXPECT_EQ(level->state().currentCameraPositionIndex, 1);
    EXPECT_EQ(level->state().currentPersonCount_FinishedToilet, 12);
    EXPECT_EQ(level->state().currentPersonCount_Total, 15);
    // Time continues from the saved 125 s and has already moved on since the game start, hence at
    // least and not equal.
    EXPECT_GE(level->state().levelTotalTime, 125.0f);
    EXPECT_FALSE(s.control->isSaveLevelCereateElements);

    // The camera stands on area 1 at once, without the animated move.
    ASSERT_GE(level->state().cameraSetPositions.size(), 2u);
    const Vec3 target = level->state().cameraSetPositions[1]->position();
    const Vec3 camera = s.world.mainCamera()->node().position();
    // Measured about half a second after launch, with a small tolerance for float rounding; a
    // camera still on its way would be much farther off.
    EXPECT_NEAR(glm::distance(camera, target), 0.0f, 1e-3f);

    const auto& r = lastRecord(s);
    EXPECT_EQ(FlowScene::field(r.fields, "extra_type"), "2");
    EXPECT_EQ(
        FlowScene::field(r.fields, "extra_info"),
        "Yarım Kalmış Level Başladı: Level Number: 9, Level Number Ground : 3, Level String: 3, GameTime: 0");
    const auto& events = s.statics->events();
    ASSERT_FALSE(events.empty());
    EXPECT_EQ(events.back().kind, KvStatics::Event::Kind::LevelStart);
    EXPECT_EQ(events.back().levelNumber, 9);

    // The game start writes the snapshot again. It must carry the resumed values, or a second
    // relaunch would lose the 340.
    const JsonLevelSave rewritten = JsonLevelSave::getJson(s.store());
    EXPECT_EQ(rewritten.levelNumber, 9);
    EXPECT_EQ(rewritten.moneyTotal, 340);
}

// The lists cover all 14 stalls and 5 spots of the fixture and hold no 0, so there is nothing left
// to open and the next-area node must already be active after the resume.
TEST(NewGame, ResumedLevelWithNothingClosedShowsTheFinish) {
    PlatformServices services = memoryServices();
    JsonLevelSave saved;
    saved.levelNumber = 1;
    saved.toiletOpenType.assign(14, 2);
    saved.waitPointOpenType.assign(5, 1);
    JsonLevelSave::saveJson(*services.store, saved);
    FlowScene s(services);
    s.startGame();
    ASSERT_NE(s.level(), nullptr);
    ASSERT_TRUE(s.level()->state().nextAreaTrf);
    EXPECT_TRUE(s.level()->state().nextAreaTrf->activeSelf());
}

// Each case spoils one value of a snapshot that is otherwise usable. The level must then start
// from its definition, with nothing of the snapshot laid over it.
TEST(NewGame, SnapshotTheLevelCannotTakePlaysTheLevelFresh) {
    struct Case {
        const char* name;
        std::function<void(JsonLevelSave&)> spoil;
        // An unusable level number falls back to the player record, 2. In the other cases the
        // number itself is good, so level 4 is still played, only from the start.
        int expectedLevel; // the level that is played fresh
    };
    // The limits come from the default fixture: 14 stalls, 5 spots and 4 camera positions with
    // indexes 0 to 3. So 15, 6 and 4 are each the first value too many.
    const Case cases[] = {
        {"no level number", [](JsonLevelSave& s) { s.levelNumber = 0; }, 2},
        {"more stall states than stalls", [](JsonLevelSave& s) { s.toiletOpenType.assign(15, 2); }, 4},
        {"more spot states than spots", [](JsonLevelSave& s) { s.waitPointOpenType.assign(6, 2); }, 4},
        {"area past the camera positions", [](JsonLevelSave& s) { s.camerePositionIndex = 4; }, 4},
        {"negative area", [](JsonLevelSave& s) { s.camerePositionIndex = -1; }, 4},
        {"state no element can take",
         [](JsonLevelSave& s) {
             s.toiletOpenType = {2, 7};
         },
         4},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        PlatformServices services = memoryServices();
        storePlayerLevel(*services.store, 2);
        JsonLevelSave saved;
        saved.levelNumber = 4;
        saved.toiletOpenType = {2, 2, 2};
        saved.waitPointOpenType = {2, 2};
        // A total that a fresh level can't have, so any part of the snapshot that slipped through
        // would show in the money checks.
        saved.moneyTotal = 900;
        saved.camerePositionIndex = 0;
        c.spoil(saved);
        JsonLevelSave::saveJson(*services.store, saved);

        ScopedLogCapture log;
        FlowScene s(services);
        s.startGame();
        LevelPC* level = s.level();
        ASSERT_NE(level, nullptr);
        EXPECT_EQ(s.control->levelNumber, c.expectedLevel);
        // A rejected snapshot is reported with the same message as a missing one; the sink line
        // checked next tells the two apart.
        EXPECT_TRUE(log.contains("oğlum kayıtlı level yokmuşşşş ya la"));
        EXPECT_TRUE(log.sink().contains("level baştan başlıyor")) << "the reason is logged";
        EXPECT_EQ(level->state().moneyTotal, 0);
        EXPECT_EQ(level->state().currentCameraPositionIndex, 0);
        // Stall 1 separates the two sources: the definition gives 1, while the snapshot has 2
        // there, or 7 in the last case.
        EXPECT_EQ(level->state().toiletPCsList[1]->isOpenToilet, 1)
            << "definition states, not the snapshot's";
        EXPECT_EQ(FlowScene::field(lastRecord(s).fields, "extra_type"), "0");
        // The fresh level's own snapshot replaces the spoilt one.
        const JsonLevelSave stored = JsonLevelSave::getJson(s.store());
        EXPECT_EQ(stored.levelNumber, c.expectedLevel);
        EXPECT_EQ(stored.moneyTotal, 0);
    }
}

// oyna starts a game on the level that is already live: the pointer and the child count stay the
// same, and only the report is added.
TEST(NewGame, PlayEntryStartsAGameWithoutBuildingALevel) {
    PlatformServices services = memoryServices();
    FlowScene s(services);
    s.startGame();
    LevelPC* level = s.level();
    s.mc->oyna();
    // Long enough for the 0.2 s delay before a game start to run out, so the second record has
    // been sent by the checks.
    s.world.advance(0.3);
    EXPECT_EQ(s.level(), level);
    EXPECT_EQ(s.gameGround->childCount(), 1u);
    EXPECT_EQ(s.sender->sentRecords().size(), 2u) << "a second game start was reported";
}

} // namespace
} // namespace sk::test
