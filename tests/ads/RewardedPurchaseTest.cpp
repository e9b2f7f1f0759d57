// Purchases and the ad customer paid with a rewarded video through the simulated service, in the whole
// game: one element and one report per watched video, none for a closed or failed one, nothing for a
// level that has gone.
#include "AdsScene.h"

#include "common/EnumGenericPersonProperties.h"
#include "customers/PersonPC.h"
#include "engine/core/ScopedLogCapture.h"
#include "fixtures/ToiletPC.h"
#include "fixtures/WaitPointPC.h"
#include "flow/LevelControl.h"
#include "level/LevelPC.h"

#include <gtest/gtest.h>

#include <functional>

namespace sk::test {
namespace {

// State 2 is an opened stall; one that is merely for sale (1) or still closed (0) does not count,
// and empty list entries are passed over.
int openStalls(const LevelPC& level) {
    int n = 0;
    for (const auto& t : level.state().toiletPCsList)
        n += t && t->isOpenToilet == 2 ? 1 : 0;
    return n;
}

int openSpots(const LevelPC& level) {
    int n = 0;
    for (const auto& w : level.state().waitPointPCsList)
        n += w && w->isOpened == 2 ? 1 : 0;
    return n;
}

// Puts the first closed element of a list up for sale by video, as the unlock pass would.
template <class T>
T* offerClosed(const std::vector<Ref<T>>& list, int32_t T::*state, void (T::*refresh)()) {
    // The member pointers let one template serve stalls and spots, whose state fields and refresh
    // methods have different names.
    for (const auto& e : list)
        if (T* t = e.get(); t && t->*state == 0) {
            // Both fields are set before refresh runs, so it works from the new state: 1 is for
            // sale, and type 2 matches the video button that the taps below pass as 2.
            t->*state = 1;
            t->openedType = 2;
            (t->*refresh)();
            return t;
        }
    return nullptr;
}

// One kind of element bought by video: how to find a ready one, tap its video button, read its state.
struct Kind {
    const char* name;
    // The code that playingCodes() must show once for each purchase of this kind.
    std::string code;
    // Returns false, with index untouched, when the level has neither a ready nor a closed element
    // left.
    std::function<bool(AdsScene&, int& index)> tapReady; // taps the first ready element's video button
    std::function<int(AdsScene&, int index)> state;
    std::function<int(const LevelPC&)> openCount;
};

const Kind kinds[] = {
    {"stall", "21",
     [](AdsScene& s, int& index) {
         // A ready stall is preferred. When earlier purchases have used them up, a closed one is
         // put up for sale so that a further round still has something to buy.
         ToiletPC* t = s.readyStall();
         if (!t)
             t = offerClosed(s.level()->state().toiletPCsList, &ToiletPC::isOpenToilet,
                             &ToiletPC::openControlToilet);
         if (!t)
             return false;
         // The state reader below uses this as a position in toiletPCsList, so it relies on
         // toiletIndex matching the stall's place in the list.
         index = t->toiletIndex;
         s.level()->clickedToilet(*t, 2);
         return true;
     },
     [](AdsScene& s, int index) { return s.level()->state().toiletPCsList.at(size_t(index))->isOpenToilet; },
     openStalls},
    {"spot", "22",
     [](AdsScene& s, int& index) {
         WaitPointPC* w = s.readySpot();
         if (!w)
             w = offerClosed(s.level()->state().waitPointPCsList, &WaitPointPC::isOpened,
                             &WaitPointPC::openControlWaitPoint);
         if (!w)
             return false;
         index = w->index;
         s.level()->clickedWaitPoint(*w, 2);
         return true;
     },
     [](AdsScene& s, int index) { return s.level()->state().waitPointPCsList.at(size_t(index))->isOpened; },
     openSpots},
};

TEST(RewardedPurchase, EachWatchedVideoOpensExactlyOneElementAndReportsOnce) {
    for (const Kind& k : kinds) {
        SCOPED_TRACE(k.name);
        AdsScene s;
        s.startGame();
        ASSERT_NE(s.level(), nullptr);
        // Drops what start-up sent, so the counts below cover the purchases alone.
        s.sender->clearSentRecords();
        std::vector<std::string> codes;
        // The second round buys another element, because the first is now in state 2 and the
        // finders take state 1. The records are not cleared in between: for stalls the codes grow
        // from {21} to {21, 21}, and the ad reports from 1 to 2.
        for (int round = 0; round < 2; ++round) {
            SCOPED_TRACE(round);
            const int before = k.openCount(*s.level());
            int index = -1;
            ASSERT_TRUE(k.tapReady(s, index));
            EXPECT_EQ(s.sim->showing(), AdKind::Rewarded);
            s.step(1);
            EXPECT_EQ(k.state(s, index), 1); // nothing before the video ends
            ASSERT_TRUE(s.sim->complete());
            s.step(0.5);
            EXPECT_EQ(k.state(s, index), 2);
            EXPECT_EQ(k.openCount(*s.level()), before + 1);
            codes.push_back(k.code);
            EXPECT_EQ(s.playingCodes(), codes);
            EXPECT_EQ(s.sentTo(Enum_TableName::pellinor_ads_showing).size(), size_t(round + 1));
        }
    }
}

// Each way of ending without a reward is followed by a successful video for the same element, so a
// handler left over from the first would show up as a second report or a second reward line.
TEST(RewardedPurchase, ClosedEarlyOrFailedVideoBuysNothingAndTheNextVideoBuysOnce) {
    struct Case {
        const char* name;
        bool failShow;
        bool (SimulatedAdService::*end)();
    };
    // A refused show has no end method, since no video is on screen to be ended.
    const Case cases[] = {
        {"closed early", false, &SimulatedAdService::skip},
        {"player fails", false, &SimulatedAdService::fail},
        {"show refused", true, nullptr},
    };
    for (const Kind& k : kinds)
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(k.name) + ", " + c.name);
            AdsScene s;
            s.startGame();
            s.sender->clearSentRecords();
            // Set after start-up, so initialising and loading have run normally and just the show
            // is refused.
            s.sim->failShow = c.failShow;
            ScopedLogCapture log;
            int index = -1;
            ASSERT_TRUE(k.tapReady(s, index));
            if (c.end) {
                // Dereferencing s.sim gives the service and .* picks the method; shared_ptr offers
                // no ->* of its own.
                EXPECT_TRUE((*s.sim.*c.end)());
            }
            s.step(0.5);
            EXPECT_EQ(k.state(s, index), 1);
            EXPECT_TRUE(s.playingCodes().empty());
            // The Turkish line says that the reward is not to be given. It is expected for an
            // early close alone; a failing player or a refused show must not log it.
            EXPECT_EQ(countStarting(log.lines(), "ödülü vermeyelim  : "),
                      c.end == &SimulatedAdService::skip ? 1 : 0);

            // The next video for the same element: one element, one report, whatever the first left.
            s.sim->failShow = false;
            int again = -1;
            ASSERT_TRUE(k.tapReady(s, again));
            // The element stayed in state 1, so the search must find the same one again. Otherwise
            // the checks below would look at the wrong element.
            ASSERT_EQ(again, index);
            ASSERT_TRUE(s.sim->complete());
            s.step(0.5);
            EXPECT_EQ(k.state(s, index), 2);
            EXPECT_EQ(s.playingCodes(), std::vector<std::string>{k.code});
            // The capture spans both videos, so a count of 1 also proves that the first gave no
            // reward.
            EXPECT_EQ(countStarting(log.lines(), "ödülü verelim artık : "), 1);
        }
}

TEST(RewardedPurchase, NoVideoReadyReloadsThePlacementsAndShowsNothing) {
    AdsOptions o;
    // With the device offline from the start, no video is ready when the stall is tapped.
    o.online = false;
    AdsScene s(o);
    s.startGame();
    ToiletPC* stall = s.readyStall();
    ASSERT_NE(stall, nullptr);
    // Capture starts after start-up, so the single load of each placement counted below comes from
    // the tap and not from the first loads.
    ScopedLogCapture log;
    s.level()->clickedToilet(*stall, 2);
    EXPECT_EQ(countLines(log.lines(), "Loading Ad: Interstitial_Android"), 1);
    EXPECT_EQ(countLines(log.lines(), "Loading Ad: Rewarded_Android"), 1);
    EXPECT_EQ(countStarting(log.lines(), "Showing Ad"), 0);
    EXPECT_EQ(s.sim->showing(), AdKind::None);
    // The failed attempt leaves the stall for sale, and its error node, if it has one, stays
    // hidden.
    EXPECT_EQ(stall->isOpenToilet, 1);
    EXPECT_FALSE(stall->errorTrf && stall->errorTrf->activeSelf());
}

TEST(RewardedPurchase, ResultAfterTheLevelIsGoneChangesNothing) {
    AdsScene s;
    s.startGame();
    ToiletPC* stall = s.readyStall();
    ASSERT_NE(stall, nullptr);
    const int index = stall->toiletIndex;
    const Ref<LevelPC> old(s.level());
    s.level()->clickedToilet(*stall, 2);
    ASSERT_EQ(s.sim->showing(), AdKind::Rewarded);
    // The player leaves for the next level while the video plays.
    s.control->nextLevel(1);
    // Cleared after the level change, so anything sent while leaving the old level is not taken
    // for a purchase report.
    s.sender->clearSentRecords();
    ScopedLogCapture log;
    ASSERT_TRUE(s.sim->complete());
    s.step(1.5);
    EXPECT_EQ(countStarting(log.lines(), "ödülü verelim artık : "), 0);
    EXPECT_TRUE(s.playingCodes().empty() || s.playingCodes() == std::vector<std::string>{});
    ASSERT_NE(s.level(), nullptr);
    ASSERT_NE(s.level(), old.get());
    // Counted after the late result has been handled, so the rise of one below belongs to the new
    // level's own video.
    const int openBefore = openStalls(*s.level());

    // The new level's own video opens one of its stalls, once: the old level's handler is not called.
    ToiletPC* next = s.readyStall();
    ASSERT_NE(next, nullptr);
    s.level()->clickedToilet(*next, 2);
    ASSERT_TRUE(s.sim->complete());
    s.step(0.5);
    EXPECT_EQ(openStalls(*s.level()), openBefore + 1);
    EXPECT_EQ(s.playingCodes(), std::vector<std::string>{"21"});
    // The capture began before the old video completed, so one reward line in total covers both
    // videos and belongs to the second.
    EXPECT_EQ(countStarting(log.lines(), "ödülü verelim artık : "), 1);
    (void)index;
}

// Waits until a customer stands ready on a spot and makes it an ad customer.
PersonPC* readyAdCustomer(AdsScene& s, WaitPointPC*& spot) {
    // Waits at most 2400 frames, which is 40 s of play, then gives up with null. The live level
    // must exist throughout.
    for (int i = 0; i < 60 * 40; ++i) {
        s.step(1.0 / 60);
        for (const auto& w : s.level()->state().waitPointPCsList)
            if (w && w->isReadyClick && w->connectedPersonPC) {
                spot = w.get();
                PersonPC* p = PersonPC::of(w->connectedPersonPC.get());
                // Overwrites whatever kind the customer had, so the test need not wait for an ad
                // customer to turn up.
                p->setUpState().personProperties.enumGenericPersonProperties =
                    EnumGenericPersonProperties::Ads;
                return p;
            }
    }
    return nullptr;
}

// Both outcomes start from the same tap and the same paused state; most checks after the video
// compare directly with watched, so the two runs expect opposite values.
TEST(RewardedPurchase, AdCustomerIsUnlockedByAWatchedVideoAndResumesWaitingOtherwise) {
    for (const bool watched : {true, false}) {
        SCOPED_TRACE(watched ? "watched" : "closed early");
        AdsScene s;
        s.startGame();
        WaitPointPC* spot = nullptr;
        PersonPC* person = readyAdCustomer(s, spot);
        ASSERT_NE(person, nullptr);
        s.sender->clearSentRecords();

        s.level()->clickedWaitPoint(*spot, 0);
        ASSERT_EQ(s.sim->showing(), AdKind::Rewarded);
        // While the video plays the customer is stopped, the spot's percent animation is off, and
        // the level holds the customer in personAds. The spot is not selected until the result is
        // known.
        EXPECT_TRUE(person->state().isStop);
        EXPECT_FALSE(spot->isPercentAnimation);
        EXPECT_EQ(s.level()->state().personAds.get(), person);
        EXPECT_EQ(s.level()->state().selectedWaitPointPC.get(), nullptr);

        ASSERT_TRUE(watched ? s.sim->complete() : s.sim->skip());
        s.step(0.1);
        EXPECT_EQ(person->state().isAdsOpen, watched);
        // Watched: patience stays paused and the spot is selected for the next stall tap.
        EXPECT_EQ(person->state().isStop, watched);
        // An early close starts the animation again, and a watched video leaves it off.
        EXPECT_EQ(spot->isPercentAnimation, !watched);
        EXPECT_EQ(s.level()->state().selectedWaitPointPC.get(), watched ? spot : nullptr);
        EXPECT_EQ(s.playingCodes(), watched ? std::vector<std::string>{"41"} : std::vector<std::string>{});
        if (watched) {
            SceneNode* bubble = person->state().bubble.get();
            ASSERT_NE(bubble, nullptr);
            // Unlocking swaps the two nodes in the bubble: Ads1 is hidden and Ads2 shown.
            EXPECT_FALSE(bubble->find("Ads/Ads1")->activeSelf());
            EXPECT_TRUE(bubble->find("Ads/Ads2")->activeSelf());
        }
    }
}

} // namespace
} // namespace sk::test
