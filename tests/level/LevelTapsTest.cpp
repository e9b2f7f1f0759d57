// Taps and purchases: price rules, what a purchase stores, selection, video paths and the ended level.

#include "LevelFixture.h"

#include "common/EnumPersonMode.h"

#include <gtest/gtest.h>

namespace sk::test {
namespace {

// The extra_type of every report the sender was given.
std::vector<std::string> reportCodes(const KVInternetSend& sender) {
    // Reports without an extra_type field add nothing, so an empty list means that no report
    // carried a code, not that nothing was sent.
    std::vector<std::string> out;
    for (const auto& r : sender.sentRecords())
        for (const auto& [name, value] : r.fields)
            if (name == "extra_type")
                out.push_back(value);
    return out;
}

// Gives the first extra_info in sending order, or an empty string if there is none. Callers clear
// the sent records just before the action they test, so that an earlier report is not returned
// instead.
std::string reportInfo(const KVInternetSend& sender) {
    for (const auto& r : sender.sentRecords())
        for (const auto& [name, value] : r.fields)
            if (name == "extra_info")
                return value;
    return "";
}

// A price tap with the exact price buys; one coin short is refused and changes nothing.
TEST(LevelTaps, PriceTapNeedsTheWholePrice) {
    struct Case {
        bool stall;
        int money;
        bool bought;
    };
    const Case cases[] = {{true, 30, true}, {true, 29, false}, {false, 20, true}, {false, 19, false}};
    for (const auto& c : cases) {
        LevelFixture f;
        JsonLevelProperties def = defaultDefinition();
        // Entry 7 is spot 1, closed by default; it has to be on offer to be bought. Stall 2 is
        // already on offer at 30.
        def.strFirstValues[7] = record("waitpoint", 1, 20, 0, 0, "money", "ready");
        f.setUp(def);
        f.level->setUpState().isPlay = true;
        f.level->setUpState().moneyTotal = c.money;
        // Cleared after setUp, so that the codes below come from the tap alone.
        f.sender->clearSentRecords();
        // The second argument is the way of tapping: 0 is the element itself, 1 its money price
        // and 2 its video offer.
        if (c.stall)
            f.level->clickedToilet(f.stall(2), 1);
        else
            f.level->clickedWaitPoint(f.spot(1), 1);
        const int state = c.stall ? f.stall(2).isOpenToilet : f.spot(1).isOpened;
        SceneNode& error = c.stall ? *f.stall(2).errorTrf : *f.spot(1).errorTrf;
        SCOPED_TRACE(std::string(c.stall ? "stall " : "spot ") + std::to_string(c.money));
        if (c.bought) {
            EXPECT_EQ(state, 2);
            EXPECT_EQ(f.level->state().moneyTotal, 0);
            EXPECT_FALSE(error.activeSelf());
        } else {
            EXPECT_EQ(state, 1);
            EXPECT_EQ(f.level->state().moneyTotal, c.money);
            EXPECT_TRUE(error.activeSelf());
        }
        const auto codes = reportCodes(*f.sender);
        // A money purchase reports 11 for a stall and 12 for a spot; the video unlocks further
        // down report 21 and 22.
        if (c.bought)
            EXPECT_EQ(codes, (std::vector<std::string>{c.stall ? "11" : "12"}));
        else
            EXPECT_TRUE(codes.empty());
    }
}

TEST(LevelTaps, MoneyPurchaseReportNamesTheElementAndTheLevel) {
    LevelFixture f;
    f.setUp();
    f.level->setUpState().moneyTotal = 30;
    f.sender->clearSentRecords();
    f.level->clickedToilet(f.stall(2), 1);
    // rfind with start position 0 gives 0 only when the text begins with this string, so whatever
    // follows the level string is left unchecked.
    EXPECT_EQ(
        reportInfo(*f.sender).rfind("Toilet Parayla Açıldı: ToiletIndex: 2, Level Number: 1Level Number "
                                    "Ground : 1, Level String: 7",
                                    0),
        0u)
        << reportInfo(*f.sender);
}

// What is stored right after a purchase is what a resumed game must see: the element open, the
// offers of the unlock pass and the money after the price.
TEST(LevelTaps, SnapshotAfterPurchaseHoldsTheOpenElementOffersAndMoney) {
    LevelFixture f;
    f.setUp();
    f.level->setUpState().isPlay = true;
    f.level->setUpState().moneyTotal = 50;
    f.level->clickedToilet(f.stall(2), 1);
    ASSERT_EQ(f.stall(2).isOpenToilet, 2);
    const JsonLevelSave saved = f.stored();
    // 50 less the price of 30. A save written before the price was taken would still hold 50.
    EXPECT_EQ(saved.moneyTotal, 20);
    // Compared with the live states rather than a fixed list, because the unlock pass after a
    // purchase may put further elements on offer.
    EXPECT_EQ(saved.toiletOpenType, f.stallStates());
    EXPECT_EQ(saved.waitPointOpenType, f.spotStates());
    ASSERT_EQ(saved.toiletOpenType.size(), 6u);
    EXPECT_EQ(saved.toiletOpenType[2], 2);
    EXPECT_EQ(saved.camerePositionIndex, f.level->state().currentCameraPositionIndex);
}

TEST(LevelTaps, SpotTapSelectsItsReadyCustomerAndAStallRefusalKeepsIt) {
    LevelFixture f;
    JsonLevelProperties def = defaultDefinition();
    // A second open spot is needed, so that two customers can stand ready at the same time.
    def.strFirstValues[7] = record("waitpoint", 1, 20, 0, 0, "money", "open");
    f.setUp(def);
    f.level->startPerson();
    f.level->startPerson();
    // Long enough for both customers to walk onto their spots; a spot is not ready for a tap
    // before its customer has arrived.
    f.world.advance(5);
    ASSERT_TRUE(f.spot(0).isReadyClick);
    ASSERT_TRUE(f.spot(1).isReadyClick);

    f.level->clickedWaitPoint(f.spot(0), 0);
    EXPECT_EQ(f.level->state().selectedWaitPointPC.get(), &f.spot(0));
    f.level->clickedWaitPoint(f.spot(1), 0);
    EXPECT_EQ(f.level->state().selectedWaitPointPC.get(), &f.spot(1));
    // Selecting another spot must also hide the mark on the one selected before.
    EXPECT_FALSE(f.spot(0).okTrf->activeSelf());

    // A full stall refuses; the selection stays for another try.
    f.stall(0).isFull = true;
    f.level->clickedToilet(f.stall(0), 0);
    EXPECT_EQ(f.level->state().selectedWaitPointPC.get(), &f.spot(1));
    EXPECT_TRUE(f.stall(0).errorTrf->activeSelf());

    // Taken before the tap, because sending the customer off clears the spot's link to it.
    PersonPC* customer = PersonPC::of(f.spot(1).connectedPersonPC.get());
    f.level->clickedToilet(f.stall(1), 0);
    EXPECT_FALSE(f.level->state().selectedWaitPointPC);
    EXPECT_EQ(customer->state().personMode, EnumPersonMode::WalkingToToilet);
    // The stall counts as full as soon as the customer sets out, not when it sits down, so a
    // second one cannot be sent there meanwhile.
    EXPECT_TRUE(f.stall(1).isFull);
}

TEST(LevelTaps, SpotTapWithoutReadyCustomerClearsTheSelectionAndFlashes) {
    LevelFixture f;
    f.setUp();
    f.level->startPerson();
    f.world.advance(5);
    f.level->clickedWaitPoint(f.spot(0), 0);
    ASSERT_TRUE(f.level->state().selectedWaitPointPC);
    // Spot 2 is closed and has no customer. Unlike the refusal by a full stall, this tap drops the
    // selection.
    f.level->clickedWaitPoint(f.spot(2), 0);
    EXPECT_FALSE(f.level->state().selectedWaitPointPC);
    EXPECT_TRUE(f.spot(2).errorTrf->activeSelf());
}

TEST(LevelTaps, VideoTapWithoutAVideoChangesNothing) {
    // Rewarded videos are switched on here, so the switch is not what keeps the stall from
    // opening.
    LevelFixture f(1, 1);
    JsonLevelProperties def = defaultDefinition();
    def.strFirstValues[2] = record("toilet", 2, 30, 22, 0, "video", "ready");
    f.setUp(def);
    f.sender->clearSentRecords();
    f.level->clickedToilet(f.stall(2), 2);
    EXPECT_EQ(f.stall(2).isOpenToilet, 1);
    EXPECT_TRUE(reportCodes(*f.sender).empty());
}

TEST(LevelTaps, RewardOpensOnlyWhenWatchedAndReportsOnce) {
    struct Case {
        // 1 is a stall and 2 a spot, each named by the index in the next argument; 3, used in the
        // next test, is the customer who asks for a video.
        int type;
        bool watched;
        int stallState, spotState;
        std::vector<std::string> codes;
    };
    const Case cases[] = {
        {1, true, 2, 1, {"21"}}, {1, false, 1, 1, {}}, {2, true, 1, 2, {"22"}}, {2, false, 1, 1, {}}};
    for (const auto& c : cases) {
        LevelFixture f(1, 1);
        JsonLevelProperties def = defaultDefinition();
        def.strFirstValues[7] = record("waitpoint", 1, 20, 0, 0, "video", "ready");
        f.setUp(def);
        f.level->setUpState().moneyTotal = 5;
        f.sender->clearSentRecords();
        f.level->rewardedVideoResult(c.type, c.type == 1 ? 2 : 1, c.watched);
        EXPECT_EQ(f.stall(2).isOpenToilet, c.stallState);
        EXPECT_EQ(f.spot(1).isOpened, c.spotState);
        EXPECT_EQ(reportCodes(*f.sender), c.codes);
        // A reward opens the element without taking its price: stall 2 costs 30, yet the 5 coins
        // stay as they are.
        EXPECT_EQ(f.level->state().moneyTotal, 5);
        if (c.watched) {
            EXPECT_EQ(f.stored().moneyTotal, 5);
        }
    }
}

TEST(LevelTaps, AdCustomerPausesAndResumesWithItsVideo) {
    LevelFixture f;
    f.setUp();
    f.level->startPerson();
    f.world.advance(5);
    PersonPC* person = PersonPC::of(f.spot(0).connectedPersonPC.get());
    ASSERT_NE(person, nullptr);
    // Not watched: patience and bar run on.
    person->setUpState().isStop = true;
    // Together with isStop this puts the customer and its bar by hand into the paused state that
    // the result has to undo.
    f.spot(0).isPercentAnimation = false;
    f.level->setUpState().personAds = person;
    f.level->rewardedVideoResult(3, 0, false);
    EXPECT_FALSE(person->state().isStop);
    EXPECT_TRUE(f.spot(0).isPercentAnimation);
    // Watched: unlocked and its spot selected, ready for a stall tap.
    f.level->rewardedVideoResult(3, 0, true);
    EXPECT_TRUE(person->state().isAdsOpen);
    EXPECT_EQ(f.level->state().selectedWaitPointPC.get(), &f.spot(0));
}

// Once the level has ended it takes no purchase, no tap and no second finish.
TEST(LevelTaps, EndedLevelTakesNoPurchaseTapOrFinish) {
    LevelFixture f;
    JsonLevelProperties def = defaultDefinition();
    def.strFirstValues[7] = record("waitpoint", 1, 20, 0, 0, "money", "ready");
    f.setUp(def);
    f.level->setUpState().isPlay = true;
    // Far more than stall 2 (30) and spot 1 (20) cost, so a refusal below cannot be due to the
    // price.
    f.level->setUpState().moneyTotal = 500;
    f.level->openLevelFinish_NextLevel(true, true);
    ASSERT_TRUE(f.finish->activeSelf());
    // The end of the level is what must block purchases, not isPlay being false: the report test
    // above buys a stall without ever starting play.
    f.level->gameEnd();
    f.sender->clearSentRecords();

    f.level->clickedToilet(f.stall(2), 1);
    f.level->clickedWaitPoint(f.spot(1), 1);
    f.level->rewardedVideoResult(1, 2, true);
    f.level->openControlProperties(EnumOpenType::Toilet, 2);
    f.level->openLevelFinish_NextLevel(true, true);

    EXPECT_EQ(f.stall(2).isOpenToilet, 1);
    EXPECT_EQ(f.spot(1).isOpened, 1);
    EXPECT_EQ(f.level->state().moneyTotal, 500);
    // gameEnd has to hide the finish shown earlier, and the second openLevelFinish_NextLevel must
    // not bring it back.
    EXPECT_FALSE(f.finish->activeSelf());
    EXPECT_TRUE(reportCodes(*f.sender).empty());
}

} // namespace
} // namespace sk::test
