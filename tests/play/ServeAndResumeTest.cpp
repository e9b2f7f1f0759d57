// A level played by taps only: customers served, paid, a stall bought with their money; then the
// program killed and started again on the same store.

#include "tests/play/PlayDataDir.h"
#include "tests/play/PlaySession.h"

#include <gtest/gtest.h>

namespace sk {
namespace {

using test::Json;
using test::PlayDataDir;
using test::PlaySession;
using test::statesOf;

constexpr int kWalkingToToilet = 3; // EnumPersonMode

const Json* customerOnSpot(const Json& s, int spot) {
    for (const auto& c : s["customers"])
        if (c["spot"] == spot && c["stall"].is_null())
            return &c;
    return nullptr;
}

const Json* customerById(const Json& s, const Json& id) {
    for (const auto& c : s["customers"])
        if (c["id"] == id)
            return &c;
    return nullptr;
}

// Sends the customer standing ready on spot 0 to a free open stall, by a tap on the spot and one on the
// stall; tries the free stalls in turn, as a player would when one refuses. Returns the money it brings.
int serveFromSpotZero(PlaySession& game) {
    const auto spotZeroReady = [](const Json& st) {
        return !st["spots"].empty() && st["spots"][0]["ready"] == true;
    };
    Json s = game.waitUntil(spotZeroReady, 30);
    if (!spotZeroReady(s)) {
        ADD_FAILURE() << "no customer came to spot 0: " << s.dump();
        return 0;
    }
    const Json* waiting = customerOnSpot(s, 0);
    if (!waiting) {
        ADD_FAILURE() << "spot 0 is ready without a customer on it: " << s.dump();
        return 0;
    }
    const Json id = (*waiting)["id"];
    const int money = (*waiting)["money"].get<int>();
    for (const auto& stall : s["stalls"]) {
        if (stall["state"] != 2 || stall["full"] == true)
            continue;
        game.command("tap spot 0");
        game.wait(0.05);
        const Json selected = game.state();
        EXPECT_EQ(selected["selectedSpot"], 0) << "a tap on a spot with a customer ready selects it";
        game.command("tap stall " + std::to_string(stall["index"].get<int>()));
        game.wait(0.05);
        const Json after = game.state();
        const Json* sent = customerById(after, id);
        // The stall is taken at once; the customer counts as its occupant once it sits.
        if (sent && (*sent)["mode"] == kWalkingToToilet) {
            EXPECT_TRUE(after["selectedSpot"].is_null()) << "a dispatch clears the selection";
            EXPECT_EQ(after["stalls"][stall["index"].get<size_t>()]["full"], true);
            return money;
        }
        EXPECT_EQ(after["selectedSpot"], 0) << "a stall that refuses keeps the selection";
    }
    ADD_FAILURE() << "no free stall took customer " << id << ": " << s.dump();
    return 0;
}

TEST(PlayServe, TapsServeAndBuyAndAKillRightAfterThePurchaseResumesItOpenWithTheOffersReady) {
    const PlayDataDir dir;
    const std::string& data = dir.path();
    Json snapshot;
    {
        PlaySession game({data, 7});
        const int first = serveFromSpotZero(game);
        const int second = serveFromSpotZero(game);
        ASSERT_GT(first, 0);
        ASSERT_GT(second, 0);

        // The first coin lands: the price of stall 2 (100) is not reached yet and a price tap is refused.
        Json s = game.waitUntil([](const Json& st) { return st["money"] != 0; }, 60);
        ASSERT_EQ(s["money"], first) << "customers pay what their record says, in the order they sat";
        const int price = s["stalls"][2]["price"].get<int>();
        ASSERT_EQ(s["stalls"][2]["state"], 1) << "stall 2 is on sale from the start";
        ASSERT_LT(first, price) << "seed 7 no longer gives a first customer below the price";
        game.command("tap stall 2 price");
        game.wait(0.05);
        Json refused = game.state();
        EXPECT_EQ(refused["money"], first);
        EXPECT_EQ(refused["stalls"][2]["state"], 1);

        // Both paid: the money is what they brought.
        s = game.waitUntil(
            [&](const Json& st) { return st["money"] == first + second && st["coinsInFlight"] == 0; }, 60);
        ASSERT_EQ(s["money"], first + second);
        EXPECT_EQ(s["served"], 2);
        EXPECT_EQ(s["hud"]["counter"], std::to_string(first + second));
        ASSERT_GE(first + second, price);

        // The purchase: the money is taken, the stall opens, and the pass offers exactly one of the
        // closed elements of area 0 (stall 3, spot 1), since the bought one counted as the second offer.
        game.command("tap stall 2 price");
        game.wait(1.0 / 60);
        const Json after = game.state();
        EXPECT_EQ(after["money"], first + second - price);
        EXPECT_EQ(after["hud"]["counter"], std::to_string(first + second - price));
        EXPECT_EQ(after["stalls"][2]["state"], 2);
        const int offers = after["stalls"][3]["state"].get<int>() + after["spots"][1]["state"].get<int>();
        EXPECT_EQ(offers, 1) << "stall 3 or spot 1 is offered: " << after["stalls"][3] << after["spots"][1];
        for (size_t i = 4; i < after["stalls"].size(); ++i)
            EXPECT_EQ(after["stalls"][i]["state"], 0) << "stall " << i << " lies in a later area";
        for (size_t i = 2; i < after["spots"].size(); ++i)
            EXPECT_EQ(after["spots"][i]["state"], 0) << "spot " << i << " lies in a later area";
        EXPECT_EQ(after["camera"]["area"], 0);

        // Stored at once: the open stall, the offer and the money after the purchase.
        snapshot = test::storedJson(game.prefs(), "lastLevel");
        ASSERT_TRUE(snapshot.is_object());
        EXPECT_EQ(snapshot["levelNumber"], 1);
        EXPECT_EQ(snapshot["toiletOpenType"], Json(statesOf(after["stalls"])));
        EXPECT_EQ(snapshot["waitPointOpenType"], Json(statesOf(after["spots"])));
        EXPECT_EQ(snapshot["moneyTotal"], after["money"]);
        EXPECT_EQ(snapshot["camerePositionIndex"], 0);
        EXPECT_EQ(snapshot["currentPersonCount_FinishedToilet"], after["served"]);
        EXPECT_EQ(game.crash().exitCode, 137);
    }

    // The next start lays exactly what was stored over the level, with customers of its own.
    PlaySession again({data, 8});
    const Json s = again.waitUntil(test::playingAndShown, 2, 0.1);
    EXPECT_EQ(s["levelNumber"], snapshot["levelNumber"]);
    EXPECT_EQ(s["definition"], 1);
    EXPECT_EQ(Json(statesOf(s["stalls"])), snapshot["toiletOpenType"]);
    EXPECT_EQ(Json(statesOf(s["spots"])), snapshot["waitPointOpenType"]);
    EXPECT_EQ(s["money"], snapshot["moneyTotal"]);
    EXPECT_EQ(s["hud"]["counter"], std::to_string(snapshot["moneyTotal"].get<int>()));
    EXPECT_EQ(s["camera"]["area"], snapshot["camerePositionIndex"]);
    EXPECT_EQ(s["served"], snapshot["currentPersonCount_FinishedToilet"]);
    EXPECT_EQ(s["arrived"], snapshot["currentPersonCount_Total"]);
    for (const auto& stall : s["stalls"])
        EXPECT_EQ(stall["full"], false) << "nobody sits in a stall of a resumed level";
    for (const auto& c : s["customers"])
        EXPECT_TRUE(c["stall"].is_null()) << "a resumed level's customers start afresh: " << c;
    EXPECT_EQ(test::countContaining(again.log(), "oğlum kayıtlı level varmış ya la"), 1)
        << "the level was resumed, not played afresh";

    EXPECT_EQ(again.quit().exitCode, 0);
}

// Checks that the stored snapshot holds what the state shows: states, money, area and counts.
void expectStoredAsShown(const Json& snapshot, const Json& s) {
    ASSERT_TRUE(snapshot.is_object());
    EXPECT_EQ(snapshot["toiletOpenType"], Json(statesOf(s["stalls"])));
    EXPECT_EQ(snapshot["waitPointOpenType"], Json(statesOf(s["spots"])));
    EXPECT_EQ(snapshot["moneyTotal"], s["money"]);
    EXPECT_EQ(snapshot["camerePositionIndex"], s["camera"]["area"]);
}

// The first element on sale that can be bought by video as well as with money: {"stall"|"spot", index}.
std::pair<std::string, int> videoOffer(const Json& s) {
    for (const char* list : {"stalls", "spots"})
        for (const auto& e : s[list])
            if (e["state"] == 1 && e["kind"] == 3)
                return {list == std::string("stalls") ? "stall" : "spot", e["index"].get<int>()};
    return {"", -1};
}

TEST(PlayResume, PurchasesWithMoneyAndByVideoEachSurviveAKillRightAfterThem) {
    const PlayDataDir dir;
    const std::string& data = dir.path();
    ASSERT_NO_FATAL_FAILURE(dir.runBrieflyThenEdit([](PrefStore& store) {
        // Videos on offer, and level 1 as it starts with the money for stall 2 (100).
        test::setStoredMember(store, "gameStrAds", "isRewardedVideo", 1);
        test::setStoredMember(store, "lastLevel", "moneyTotal", 100);
    }));

    Json bought; // what the last run showed right after its purchase
    {
        PlaySession game({data});
        ASSERT_TRUE(test::playingAndShown(game.waitUntil(test::playingAndShown, 2, 0.1)));
        game.command("tap stall 2 price");
        game.wait(1.0 / 60);
        bought = game.state();
        ASSERT_EQ(bought["stalls"][2]["state"], 2);
        EXPECT_EQ(bought["money"], 0) << "the exact price is enough";
        EXPECT_EQ(game.reports(11).size(), 1u);
        expectStoredAsShown(test::storedJson(game.prefs(), "lastLevel"), bought);
        EXPECT_EQ(game.crash().exitCode, 137);
    }
    const auto offersOf = [](const Json& s) {
        std::vector<int> ready;
        for (const char* list : {"stalls", "spots"})
            for (const auto& e : s[list])
                ready.push_back(e["state"] == 1);
        return ready;
    };
    {
        PlaySession game({data});
        const Json s = game.waitUntil(test::playingAndShown, 2, 0.1);
        EXPECT_EQ(s["stalls"][2]["state"], 2) << "the stall bought with money is open";
        EXPECT_EQ(offersOf(s), offersOf(bought)) << "the offers its purchase made are on sale";
        EXPECT_EQ(s["money"], 0);

        // Payment kinds are drawn again at set-up; some offer takes a video. The ad service has a
        // video ready about a second after start-up.
        const auto [list, index] = videoOffer(s);
        game.wait(1.2);
        ASSERT_GE(index, 0) << "nothing on sale takes a video: " << s.dump();
        game.command("tap " + list + " " + std::to_string(index) + " video");
        game.wait(0.1);
        game.command("ad complete");
        game.wait(1.0 / 60);
        bought = game.state();
        ASSERT_EQ(bought[list + "s"][size_t(index)]["state"], 2) << list << " " << index << " opens by video";
        EXPECT_EQ(bought["money"], 0) << "a video costs no money";
        EXPECT_EQ(game.reports(list == "stall" ? 21 : 22).size(), 1u);
        expectStoredAsShown(test::storedJson(game.prefs(), "lastLevel"), bought);
        EXPECT_EQ(game.crash().exitCode, 137);
    }
    PlaySession game({data});
    const Json s = game.waitUntil(test::playingAndShown, 2, 0.1);
    EXPECT_EQ(Json(statesOf(s["stalls"])), Json(statesOf(bought["stalls"]))) << "both purchases open";
    EXPECT_EQ(Json(statesOf(s["spots"])), Json(statesOf(bought["spots"])));
    EXPECT_EQ(s["money"], 0);
    EXPECT_EQ(s["camera"]["area"], bought["camera"]["area"]);
    EXPECT_EQ(game.quit().exitCode, 0);
}

// A video-only offer shows only its own video label (the money-or-video label beside it is hidden): the
// driver's tap must aim at the shown one, as a finger would.
TEST(PlayVideo, VideoOnlyOfferIsBoughtThroughItsOwnLabel) {
    const PlayDataDir dir;
    ASSERT_NO_FATAL_FAILURE(dir.runBrieflyThenEdit([](PrefStore& store) {
        test::setStoredMember(store, "gameStrAds", "isRewardedVideo", 1);
        // Every stall of level 1 on sale, so the video-only ones the set-up draws are offered.
        test::setStoredMember(store, "lastLevel", "toiletOpenType",
                              Json({2, 2, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1}));
    }));
    PlaySession game({dir.path()});
    const Json s = game.waitUntil(test::playingAndShown, 2, 0.1);
    int index = -1;
    for (const auto& e : s["stalls"])
        if (e["state"] == 1 && e["kind"] == 2 && index < 0)
            index = e["index"].get<int>();
    ASSERT_GE(index, 0) << "no video-only stall on sale: " << s.dump();
    game.wait(1.2); // the rewarded video is ready about a second after start-up
    game.command("tap stall " + std::to_string(index) + " video");
    game.wait(0.1);
    EXPECT_EQ(game.state()["ads"]["showing"], "rewarded");
    game.command("ad complete");
    game.wait(1.0 / 60);
    const Json bought = game.state();
    EXPECT_EQ(bought["stalls"][size_t(index)]["state"], 2) << "stall " << index << " opens by its video";
    EXPECT_EQ(game.reports(21).size(), 1u);
    EXPECT_EQ(game.quit().exitCode, 0);
}

} // namespace
} // namespace sk
