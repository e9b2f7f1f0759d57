// The end screen's account of a finished level: each line from the level's own counters as they stood
// at the finish, earnings counting only money credited to the level.
#include "FlowScene.h"

#include "engine/core/SceneNode.h"
#include "engine/services/PrefStore.h"
#include "engine/ui/UIText.h"
#include "flow/LevelControl.h"
#include "level/LevelPC.h"
#include "presentation/EndScreenResults.h"
#include "presentation/PanelMain.h"

#include <gtest/gtest.h>

#include <string>

namespace sk::test {
namespace {

std::string lineOf(const FlowScene& s, const char* path) {
    const SceneNode* n = s.pm->endUI->find(std::string(EndScreenResults::nodeName) + "/Plate/" + path);
    const auto* text = n ? n->getComponent<UIText>() : nullptr;
    return text ? text->text : "(missing)";
}

TEST(EndScreenResults, ShowsTheFinishedLevelsCountersAndEarnings) {
    PlatformServices services = memoryServices();
    storePlayerLevel(*services.store, 2);
    FlowScene s(services);
    s.startGame();
    LevelPC* level = s.level();
    ASSERT_NE(level, nullptr);

    // Counters as a resumed level brings them, then two coins landing and a purchase.
    level->setUpState().currentPersonCount_FinishedToilet = 7;
    level->setUpState().currentPersonCount_Total = 10;
    level->setUpState().moneyTotal = level->state().levelProperties.nextLevelValue;
    s.control->addMoney(25, false, Vec3(0));
    s.control->addMoney(40, false, Vec3(0));
    s.control->addMoney(-30, false, Vec3(0));
    const float playedBefore = level->state().levelTotalTime;
    s.control->gameEnd(0);
    ASSERT_EQ(s.control->phaseName(), "finishing");
    s.world.advance(4.2);
    ASSERT_TRUE(s.pm->endUI->activeSelf());

    // The play clock stopped at the finish.
    const float played = level->state().levelTotalTime;
    EXPECT_NEAR(played, playedBefore, 0.05f);
    EXPECT_EQ(lineOf(s, "TextEarned"), "Earned $65") << "purchases are not earnings";
    EXPECT_EQ(lineOf(s, "TextServed"), "Served 7");
    EXPECT_EQ(lineOf(s, "TextLost"), "Lost 3") << "began waiting, never served";
    EXPECT_EQ(lineOf(s, "TextTime"), EndScreenResults::timeLine(played));
}

TEST(EndScreenResults, AResumedLevelCountsWhatItEarnedBeforeItWasClosed) {
    PlatformServices services = memoryServices();
    storePlayerLevel(*services.store, 2);
    // A first run that earned 40 and was closed: the snapshot and the earnings beside it.
    {
        FlowScene first(services);
        first.startGame();
        ASSERT_NE(first.level(), nullptr);
        first.control->addMoney(40, false, Vec3(0));
        EXPECT_EQ(services.store->getInt(LevelControl::earnedKey, -1), 40);
    }
    FlowScene s(services);
    s.startGame();
    LevelPC* level = s.level();
    ASSERT_NE(level, nullptr);
    ASSERT_EQ(level->state().moneyTotal, 40) << "the level resumed";
    EXPECT_EQ(level->state().moneyEarned, 40);
    s.control->addMoney(25, false, Vec3(0));
    level->setUpState().moneyTotal = level->state().levelProperties.nextLevelValue;
    s.control->gameEnd(0);
    s.world.advance(4.2);
    EXPECT_EQ(lineOf(s, "TextEarned"), "Earned $65");
    EXPECT_FALSE(services.store->hasKey(LevelControl::earnedKey)) << "gone with the snapshot";

    // The next level starts from nothing.
    s.control->nextLevel(0);
    s.world.advance(1);
    ASSERT_NE(s.level(), nullptr);
    EXPECT_EQ(s.level()->state().moneyEarned, 0);
    EXPECT_EQ(services.store->getInt(LevelControl::earnedKey, -1), 0);
}

TEST(EndScreenResults, TimeLineInMinutesAndSeconds) {
    const struct {
        float seconds;
        const char* text;
    } cases[] = {
        {0, "Time 0:00"}, {59.9f, "Time 0:59"}, {60, "Time 1:00"}, {125.4f, "Time 2:05"}, {-3, "Time 0:00"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(EndScreenResults::timeLine(c.seconds), c.text) << c.seconds;
}

} // namespace
} // namespace sk::test
