// The first-time guide and the price tags through the built program: the guide's steps in the order
// the player does them, each stored as it ends so a restart resumes on the next, never shown again
// once done, and never taking a tap for itself; a price tag dim below its price and lit at it.

#include "tests/play/PlayDataDir.h"
#include "tests/play/PlaySession.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace sk {
namespace {

using test::Json;
using test::PlayDataDir;
using test::PlaySession;

bool spotZeroReady(const Json& s) {
    return test::playingAndShown(s) && s["spots"][0]["ready"] == true;
}

TEST(PlayGuide, StepsInOrderEachStoredAndNeverAgainOnceDone) {
    const PlayDataDir dir;
    {
        PlaySession game({dir.path(), 7, true});
        Json s = game.waitUntil(spotZeroReady, 30);
        ASSERT_EQ(s["spots"][0]["ready"], true);
        EXPECT_EQ(s["guide"]["step"], "customer");
        EXPECT_EQ(s["guide"]["done"], false);
        game.command("tap spot 0");
        game.wait(0.1);
        s = game.state();
        ASSERT_EQ(s["selectedSpot"], 0);
        EXPECT_EQ(s["guide"]["step"], "stall");
        EXPECT_EQ(game.prefs()["guide"], 1);
        game.quit();
    }
    // The level resumes on the step after the one finished.
    {
        PlaySession game({dir.path(), 7, true});
        Json s = game.waitUntil(spotZeroReady, 30);
        ASSERT_EQ(s["spots"][0]["ready"], true);
        EXPECT_EQ(s["guide"]["step"], "stall") << "the customer step was done before the restart";
        game.command("tap spot 0");
        game.command("tap stall 0");
        game.wait(0.1);
        s = game.state();
        ASSERT_EQ(s["stalls"][0]["full"], true);
        EXPECT_EQ(s["guide"]["step"], "purchase");
        EXPECT_EQ(game.prefs()["guide"], 2);
        // The stall on sale costs 100: the development key gives the money, the price tap buys it.
        game.command("key S");
        game.wait(0.1);
        ASSERT_GE(game.state()["money"].get<int>(), 100);
        EXPECT_EQ(game.state()["guide"]["step"], "purchase");
        game.command("tap stall 2 price");
        game.wait(0.1);
        s = game.state();
        ASSERT_EQ(s["stalls"][2]["state"], 2);
        EXPECT_EQ(s["guide"]["step"], nullptr);
        EXPECT_EQ(s["guide"]["done"], true);
        EXPECT_EQ(game.prefs()["guide"], 3);
        game.quit();
    }
    // Done for good: the same first level again shows nothing.
    {
        PlaySession game({dir.path(), 7, true});
        Json s = game.waitUntil(spotZeroReady, 30);
        EXPECT_EQ(s["guide"]["step"], nullptr);
        EXPECT_EQ(s["guide"]["done"], true);
        game.command("tap spot 0");
        game.wait(0.1);
        EXPECT_EQ(game.state()["guide"]["step"], nullptr);
        game.quit();
    }
}

TEST(PlayGuide, OverForAPlayerPastTheFirstLevel) {
    const PlayDataDir dir;
    dir.runBrieflyThenEdit([](PrefStore& store) {
        ASSERT_TRUE(store.deleteKey("lastLevel"));
        ASSERT_TRUE(store.deleteKey("guide") || !store.hasKey("guide"));
        test::setStoredLevelNo(store, 2);
    });
    PlaySession game({dir.path()});
    const Json s = game.waitUntil(test::playingAndShown, 5, 0.1);
    ASSERT_EQ(s["levelNumber"], 2);
    EXPECT_EQ(s["guide"]["step"], nullptr);
    EXPECT_EQ(s["guide"]["done"], true);
    EXPECT_EQ(game.prefs()["guide"], 3);
    game.quit();
}

// The states after each step of one script of taps, the guide's own member left out.
std::vector<Json> playTaps(const std::string& data, Json* guideSeen) {
    const std::vector<std::string> script = {
        "wait 8",      "tap spot 0",  "wait 0.2",   "tap stall 2 price", "wait 0.2",
        "tap stall 0", "wait 0.5",    "tap spot 1", "tap 540 900",       "wait 0.2",
        "tap spot 0",  "tap stall 1", "wait 12",    "tap finish",        "wait 1",
    };
    PlaySession game({data});
    std::vector<Json> states;
    for (const std::string& line : script) {
        game.command(line);
        Json s = game.state();
        if (guideSeen)
            guideSeen->push_back(s["guide"]);
        s.erase("guide");
        states.push_back(s);
    }
    game.quit();
    return states;
}

TEST(PlayGuide, TakesNoTapForItself) {
    // Two folders alike but for the guide: on in one, stored as done in the other.
    const PlayDataDir guided, plain;
    guided.runBriefly();
    plain.runBrieflyThenEdit([](PrefStore& store) { ASSERT_TRUE(store.setInt("guide", 3)); });
    Json guideSteps = Json::array();
    const std::vector<Json> withGuide = playTaps(guided.path(), &guideSteps);
    const std::vector<Json> withoutGuide = playTaps(plain.path(), nullptr);
    ASSERT_EQ(withGuide.size(), withoutGuide.size());
    for (size_t i = 0; i < withGuide.size(); ++i)
        EXPECT_EQ(withGuide[i], withoutGuide[i]) << "after step " << i << " of the script";
    EXPECT_EQ(guideSteps.front()["step"], "customer");
    EXPECT_NE(guideSteps.back()["step"], "customer") << "the guide was on and moved on";
}

TEST(PlayPriceTag, DimBelowItsPriceLitAtIt) {
    const PlayDataDir dir;
    dir.runBrieflyThenEdit(
        [](PrefStore& store) { test::setStoredMember(store, "lastLevel", "moneyTotal", 90); });
    PlaySession game({dir.path(), 7, true});
    Json s = game.waitUntil(test::playingAndShown, 5, 0.1);
    ASSERT_EQ(s["stalls"][2]["state"], 1);
    ASSERT_EQ(s["stalls"][2]["price"], 100);
    ASSERT_EQ(s["money"], 90);
    EXPECT_EQ(s["stalls"][2]["priceLit"], false);
    EXPECT_EQ(s["stalls"][0]["priceLit"], nullptr) << "an open stall shows no price";
    EXPECT_EQ(s["stalls"][3]["priceLit"], nullptr) << "a closed stall shows no price";

    // Refused: nothing bought, nothing paid, the tag still dim.
    game.command("tap stall 2 price");
    game.wait(0.1);
    s = game.state();
    EXPECT_EQ(s["money"], 90);
    EXPECT_EQ(s["stalls"][2]["state"], 1);
    EXPECT_EQ(s["stalls"][2]["priceLit"], false);

    game.command("key A"); // +10: exactly the price
    game.wait(0.1);
    s = game.state();
    ASSERT_EQ(s["money"], 100);
    EXPECT_EQ(s["stalls"][2]["priceLit"], true);
    game.quit();
}

} // namespace
} // namespace sk
