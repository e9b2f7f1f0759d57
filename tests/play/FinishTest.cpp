// Finishing a level: one finish however the player taps and buys during the 4 s before the end
// screen, the level number stored as the finished one's + 1 even after a kill between the two writes,
// and the next level built and started from the end screen.

#include "tests/play/PlayDataDir.h"
#include "tests/play/PlaySession.h"

#include <gtest/gtest.h>

namespace sk {
namespace {

using test::Json;
using test::PlayDataDir;
using test::PlaySession;

void waitFrames(PlaySession& game, int frames) {
    game.wait(frames / 60.0);
}

// Level 1 near its end: everything open but stall 11, which is on sale, and more money than the
// finish asks (5000).
std::string nearlyFinishedLevelOne() {
    Json s = Json::object();
    s["levelNumber"] = 1;
    s["gameTime"] = 100;
    s["toiletOpenType"] = {2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 1};
    s["waitPointOpenType"] = {2, 2, 2, 2};
    s["moneyTotal"] = 6000;
    s["camerePositionIndex"] = 3;
    s["currentPersonCount_FinishedToilet"] = 9;
    s["currentPersonCount_Total"] = 12;
    return s.dump();
}

// Level 1 with everything open and the finish's money there: it can be finished at once.
std::string openLevelOne() {
    Json s = Json::parse(nearlyFinishedLevelOne());
    s["toiletOpenType"][11] = 2;
    return s.dump();
}

int storedLevelNo(const Json& prefs) {
    const Json player = test::storedJson(prefs, "gameStr");
    return player.is_object() ? player.value("levelNo", -1) : -1;
}

// Taps the finish, then tries to buy stall 11 and to tap the finish again while the level ends.
void finishAndTryAgain(PlaySession& game) {
    const Json ready = game.waitUntil(test::playingAndShown, 2, 0.1);
    ASSERT_EQ(ready["money"], 6000);
    ASSERT_EQ(ready["finish"]["active"], true) << "nothing is closed: the finish shows";
    EXPECT_EQ(ready["finish"]["alpha"], 1.0);

    game.command("tap finish");
    game.wait(0.1);
    const Json ended = game.state();
    EXPECT_EQ(ended["phase"], "finishing");
    EXPECT_EQ(ended["finish"]["active"], false);

    // A purchase now would run the unlock pass, which shows the finish again once nothing is closed.
    game.command("tap stall 11 price");
    game.wait(0.1);
    const Json bought = game.state();
    EXPECT_EQ(bought["money"], 6000) << "a finished level sells nothing";
    EXPECT_EQ(bought["stalls"][11]["state"], 1);
    EXPECT_EQ(bought["finish"]["active"], false);
    game.command("tap finish");
    game.wait(0.1);
}

TEST(PlayFinish, OneFinishPerLevelAndTheNextLevelNumberSurvivesAKillBetweenTheTwoWrites) {
    const PlayDataDir dir;
    const std::string& data = dir.path();
    ASSERT_NO_FATAL_FAILURE(dir.runBrieflyThenEdit(
        [](PrefStore& store) { ASSERT_TRUE(store.setString("lastLevel", nearlyFinishedLevelOne())); }));

    // Killed during the 4 s: nothing is stored yet, the finished level comes back.
    {
        PlaySession game({data});
        finishAndTryAgain(game);
        EXPECT_EQ(game.reports(1).size(), 1u) << "one finish report";
        const Json prefs = game.prefs();
        EXPECT_EQ(storedLevelNo(prefs), 1);
        EXPECT_TRUE(test::storedJson(prefs, "lastLevel").is_object());
        EXPECT_EQ(game.crash().exitCode, 137);
    }
    // As if the kill came between the timer's two writes: the next number stored, the snapshot kept.
    ASSERT_NO_FATAL_FAILURE(dir.withStore([](PrefStore& store) { test::setStoredLevelNo(store, 2); }));

    PlaySession game({data});
    const Json resumed = game.waitUntil(test::playingAndShown, 2, 0.1);
    EXPECT_EQ(resumed["levelNumber"], 1) << "the snapshot's level is resumed";
    EXPECT_EQ(resumed["definition"], 1);
    finishAndTryAgain(game);

    // The end screen 4 s after the finish (0.3 s of taps have passed), with level 2 stored, not 3.
    game.wait(3.5);
    const Json waiting = game.state();
    EXPECT_EQ(waiting["phase"], "finishing");
    EXPECT_EQ(waiting["hud"]["end"], false);
    game.wait(0.3);
    const Json end = game.state();
    EXPECT_EQ(end["phase"], "endPanel");
    EXPECT_EQ(end["hud"]["end"], true);
    EXPECT_EQ(end["hud"]["game"], false);
    EXPECT_EQ(end["levelNumber"], 2);
    const Json prefs = game.prefs();
    EXPECT_EQ(storedLevelNo(prefs), 2) << "the finished level's number + 1, whatever was stored";
    EXPECT_FALSE(prefs.contains("lastLevel")) << "the finished level's snapshot is gone";
    const auto finishes = game.reports(1);
    ASSERT_EQ(finishes.size(), 1u) << "one finish report";
    EXPECT_EQ(finishes[0]["table"], "pellinor_game_completed");

    // Next: the old level goes at once, the next is built 0.4 s later and plays 0.2 s after that.
    game.command("tap button EndUI/NextButton");
    waitFrames(game, 21);
    const Json down = game.state();
    EXPECT_EQ(down["phase"], "tearingDown");
    EXPECT_EQ(down["hud"]["loading"], true);
    EXPECT_EQ(down["hud"]["end"], false);
    EXPECT_EQ(down["stalls"], Json::array());
    waitFrames(game, 6);
    const Json built = game.state();
    EXPECT_EQ(built["phase"], "built");
    EXPECT_EQ(built["definition"], 2);
    EXPECT_EQ(built["money"], 0);
    waitFrames(game, 6);
    EXPECT_EQ(game.state()["phase"], "built");
    waitFrames(game, 6);
    const Json next = game.state();
    EXPECT_EQ(next["phase"], "playing");
    EXPECT_EQ(next["levelNumber"], 2);
    EXPECT_EQ(next["definition"], 2);
    EXPECT_EQ(next["money"], 0);
    EXPECT_EQ(next["hud"]["caption"], "Level 2");
    EXPECT_EQ(next["hud"]["counter"], "0");
    EXPECT_EQ(next["camera"]["area"], 0);
    const Json snapshot = test::storedJson(game.prefs(), "lastLevel");
    ASSERT_TRUE(snapshot.is_object()) << "the next level's start writes its snapshot";
    EXPECT_EQ(snapshot["levelNumber"], 2);
    EXPECT_EQ(snapshot["moneyTotal"], 0);
    EXPECT_EQ(game.quit().exitCode, 0);
}

constexpr int kToiletSit = 4, kFinishToiletWalking = 5, kFinishWalking = 6; // EnumPersonMode

TEST(PlayFinish, TheLevelEndSendsEveryCustomerAwayUnpaidAndTheNextLevelStartsWithoutThem) {
    const PlayDataDir dir;
    ASSERT_NO_FATAL_FAILURE(dir.runBrieflyThenEdit(
        [](PrefStore& store) { ASSERT_TRUE(store.setString("lastLevel", openLevelOne())); }));
    PlaySession game({dir.path()});
    ASSERT_TRUE(test::playingAndShown(game.waitUntil(test::playingAndShown, 2, 0.1)));

    // One customer in a stall when the level ends.
    const auto readySpot = [](const Json& st) {
        for (const auto& spot : st["spots"])
            if (spot["ready"] == true)
                return spot["index"].get<int>();
        return -1;
    };
    const Json arrived = game.waitUntil([&](const Json& st) { return readySpot(st) >= 0; }, 20);
    const int spot = readySpot(arrived);
    ASSERT_GE(spot, 0) << arrived.dump();
    game.command("tap spot " + std::to_string(spot));
    game.wait(0.05);
    game.command("tap stall 0");
    const auto sitting = [](const Json& st) {
        for (const auto& c : st["customers"])
            if (c["mode"] == kToiletSit)
                return true;
        return false;
    };
    ASSERT_TRUE(sitting(game.waitUntil(sitting, 10))) << "the customer sent to stall 0 never sat down";

    game.command("tap finish");
    game.wait(0.1);
    const Json ended = game.state();
    EXPECT_EQ(ended["phase"], "finishing");
    for (const auto& c : ended["customers"]) {
        const int mode = c["mode"].get<int>();
        EXPECT_TRUE(mode == kFinishToiletWalking || mode == kFinishWalking) << "still in the level: " << c;
    }

    // Nobody pays after the end, not even the customer who was using a stall.
    game.wait(4.1);
    const Json end = game.state();
    EXPECT_EQ(end["phase"], "endPanel");
    EXPECT_EQ(end["money"], 6000);
    EXPECT_EQ(end["coinsInFlight"], 0);
    EXPECT_EQ(end["served"], ended["served"]);

    // The old level goes with whoever is still walking in it; the next one starts with its own.
    game.command("tap button EndUI/NextButton");
    const Json next = game.waitUntil([](const Json& st) { return st["phase"] == "playing"; }, 2, 0.1);
    EXPECT_EQ(next["levelNumber"], 2);
    EXPECT_EQ(next["definition"], 2);
    EXPECT_EQ(next["money"], 0);
    for (const auto& c : next["customers"])
        EXPECT_LT(c["mode"].get<int>(), kToiletSit) << "a customer of the old level: " << c;
    game.wait(1);
    EXPECT_EQ(game.state()["phase"], "playing");
    EXPECT_EQ(game.quit().exitCode, 0);
}

} // namespace
} // namespace sk
