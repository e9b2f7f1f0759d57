// The level's money: what each amount changes at once, what a flying coin changes when it lands, and
// when the snapshot is written.
#include "FlowScene.h"

#include "common/JsonLevelSave.h"
#include "engine/core/ScopedLogCapture.h"
#include "engine/ui/UIText.h"
#include "flow/LevelControl.h"
#include "level/LevelPC.h"
#include "presentation/PanelGame.h"
#include "presentation/PanelMain.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace sk::test {
namespace {

// Counts log lines equal to this text, trailing space included; a change to the message in the
// game would make the count zero.
size_t snapshotWrites(const ScopedLogCapture& log) {
    return size_t(std::count(log.lines().begin(), log.lines().end(), "Level Kaydedildi "));
}

TEST(Money, AmountsWithoutTheCoin) {
    struct Case {
        int32_t start;
        int32_t amount;
        int32_t total;
        size_t writes;
    };
    // Zero only refreshes the counter; any other amount also writes the snapshot.
    for (const Case c :
         {Case{0, 0, 0, 0}, Case{120, 0, 120, 0}, Case{0, 50, 50, 1}, Case{300, -120, 180, 1}}) {
        SCOPED_TRACE(std::to_string(c.start) + " + " + std::to_string(c.amount));
        PlatformServices services = memoryServices();
        FlowScene s(services);
        s.startGame();
        LevelPC* level = s.level();
        ASSERT_NE(level, nullptr);
        // Sets the starting money without addMoney, so no snapshot write or counter refresh comes
        // from the preparation.
        level->setUpState().moneyTotal = c.start;

        // Opened after startGame, which writes a snapshot of its own that must not be counted.
        ScopedLogCapture log;
        s.control->addMoney(c.amount, false, Vec3(0));
        EXPECT_EQ(level->state().moneyTotal, c.total);
        // The counter is checked for zero amounts too: with 120 + 0 it must show "120" although
        // nothing is written.
        EXPECT_EQ(s.pm->panelGame->monetTotalText->text, std::to_string(c.total));
        EXPECT_EQ(snapshotWrites(log), c.writes);
        if (c.writes > 0) {
            EXPECT_EQ(JsonLevelSave::getJson(s.store()).moneyTotal, c.total);
        }
    }
}

// A coin worth 20 writes twice, once on the call with the old total and once on landing with the
// new one. A coin worth 0 still flies but writes nothing.
TEST(Money, CoinCreditsWhenItLands) {
    struct Case {
        int32_t amount;
        size_t writesAtOnce;
        size_t writesWhenLanded;
    };
    for (const Case c : {Case{20, 1, 2}, Case{0, 0, 0}}) {
        SCOPED_TRACE(c.amount);
        PlatformServices services = memoryServices();
        FlowScene s(services);
        s.startGame();
        LevelPC* level = s.level();
        ASSERT_NE(level, nullptr);

        ScopedLogCapture log;
        s.control->addMoney(c.amount, true, level->node().position());
        EXPECT_EQ(level->state().moneyTotal, 0) << "not added until the coin lands";
        EXPECT_EQ(s.pm->panelGame->coinsInFlight(), 1);
        EXPECT_EQ(snapshotWrites(log), c.writesAtOnce);
        if (c.writesAtOnce) {
            EXPECT_EQ(JsonLevelSave::getJson(s.store()).moneyTotal, 0)
                << "written at once with the old total";
        }

        // The extra 0.1 s puts the check safely past the landing and doesn't depend on the exact
        // frame.
        s.world.advance(PanelGame::coinFlightSeconds + 0.1);
        EXPECT_EQ(s.pm->panelGame->coinsInFlight(), 0);
        EXPECT_EQ(level->state().moneyTotal, c.amount);
        EXPECT_EQ(snapshotWrites(log), c.writesWhenLanded);
        // For the zero coin this reads the snapshot left by the game start, whose total is also 0.
        EXPECT_EQ(JsonLevelSave::getJson(s.store()).moneyTotal, c.amount);
    }
}

} // namespace
} // namespace sk::test
