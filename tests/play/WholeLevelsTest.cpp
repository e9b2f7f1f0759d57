// Each of the six levels played to its end by taps: every stall and spot bought as the level offers
// it, across the camera's moves from area to area, then finished.

#include "tests/play/PlayDataDir.h"
#include "tests/play/PlaySession.h"

#include <gtest/gtest.h>

namespace sk {
namespace {

using test::Json;
using test::PlayDataDir;
using test::PlaySession;
using test::statesOf;

TEST(PlayLevels, EveryLevelIsBoughtOutByPriceTapsAreaByAreaAndFinished) {
    constexpr int kMoney = 30000; // more than any level's prices and finish together
    for (int levelNumber = 1; levelNumber <= 6; ++levelNumber) {
        SCOPED_TRACE("level " + std::to_string(levelNumber));
        const PlayDataDir dir;
        ASSERT_NO_FATAL_FAILURE(dir.runBrieflyThenEdit([&](PrefStore& store) {
            test::setStoredLevelNo(store, levelNumber);
            store.deleteKey("lastLevel");
        }));
        // The level as it starts, with the money to buy everything.
        ASSERT_NO_FATAL_FAILURE(dir.runBrieflyThenEdit(
            [&](PrefStore& store) { test::setStoredMember(store, "lastLevel", "moneyTotal", kMoney); }));

        PlaySession game({dir.path(), uint64_t(levelNumber)});
        Json s = game.waitUntil(test::playingAndShown, 2, 0.1);
        ASSERT_EQ(s["definition"], levelNumber);
        int purchases = 0;
        for (;;) {
            // The first element on sale, stalls before spots.
            std::string list;
            const Json* offer = nullptr;
            for (const char* l : {"stalls", "spots"})
                for (const auto& e : s[l])
                    if (!offer && e["state"] == 1) {
                        offer = &e;
                        list = l;
                    }
            if (!offer)
                break;
            const std::string what =
                (list == "stalls" ? "stall " : "spot ") + std::to_string((*offer)["index"].get<int>());
            const size_t index = (*offer)["index"].get<size_t>();
            const int money = s["money"].get<int>();
            const int price = (*offer)["price"].get<int>();
            game.command("tap " + what + " price");
            // Long enough for a camera move to the next area to end.
            game.wait(1.2);
            const Json after = game.state();
            ASSERT_EQ(after[list][index]["state"], 2) << what << " was not bought: " << after.dump();
            EXPECT_EQ(after["money"], money - price) << what;
            const Json snapshot = test::storedJson(game.prefs(), "lastLevel");
            EXPECT_EQ(snapshot["toiletOpenType"], Json(statesOf(after["stalls"]))) << what;
            EXPECT_EQ(snapshot["waitPointOpenType"], Json(statesOf(after["spots"]))) << what;
            EXPECT_EQ(snapshot["moneyTotal"], after["money"]) << what;
            EXPECT_EQ(snapshot["camerePositionIndex"], after["camera"]["area"]) << what;
            s = after;
            ASSERT_LT(++purchases, 40) << "the level keeps offering";
        }

        // Nothing left closed or on sale: the finish shows, the last camera position is reached.
        for (const char* l : {"stalls", "spots"})
            for (const auto& e : s[l])
                EXPECT_EQ(e["state"], 2) << l << " " << e["index"] << " was never offered";
        EXPECT_EQ(s["finish"]["active"], true);
        EXPECT_EQ(s["finish"]["alpha"], 1.0) << "the money is there";
        game.command("tap finish");
        game.wait(4.1);
        const Json end = game.state();
        EXPECT_EQ(end["phase"], "endPanel");
        EXPECT_EQ(end["levelNumber"], levelNumber + 1);
        EXPECT_EQ(game.quit().exitCode, 0);
    }
}

} // namespace
} // namespace sk
