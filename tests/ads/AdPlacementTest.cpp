// The game's two ad placements over the simulated service, in the whole game scene: set-up and loads,
// show outcomes with their log lines, the chance rule, one result per rewarded request, show reports.
#include "AdsScene.h"

#include "common/KvFunc.h"
#include "engine/core/ScopedLogCapture.h"
#include "flow/LevelControl.h"
#include "flow/MainControl.h"
#include "presentation/PanelGame.h"
#include "presentation/PanelMain.h"
#include "services/KVAds.h"
#include "services/KvPrefs.h"

#include <gtest/gtest.h>

#include <tuple>

namespace sk::test {
namespace {

using Result = std::tuple<int32_t, int32_t, bool>;

// Reads the material's colour at the moment of the call, so it has to be called again after each
// step. at(0) throws if the panel has no such material, which fails the test instead of reading
// past the end.
Rgba videoColour(const AdsScene& s) {
    return s.mc->pm->panelGame->matRewardedVideos.at(0)->color;
}

// Four starts that differ in how far the service gets: ready, no network, initialisation refused,
// and initialised but without an ad to load. Each start gets its own scene and log.
TEST(AdPlacement, StartUpInitialisesBothPlacementsAndLoadsThem) {
    const Rgba red = KvFunc::stringToColor("FD5050");
    const Rgba grey = KvFunc::stringToColor("939393");
    struct Case {
        const char* name;
        bool online, failInitialise, failLoad;
        bool ready;
        std::vector<std::string> lines; // each exactly twice: once per placement
        std::vector<std::string> absent;
    };
    // In the last row ready stays true although loading fails: readiness here means an initialised
    // service, not a loaded ad. What tells that row from the first is the missing "Reklam HAZZIR".
    const Case cases[] = {
        {"ready", true, false, false, true, {"Plexo Ads initialization complete.11", "Reklam HAZZIR"}, {}},
        {"offline",
         false,
         false,
         false,
         false,
         {"Plexo Ads Initialization Failed: NoNetwork - no network connection"},
         {"Reklam HAZZIR"}},
        {"initialisation fails",
         true,
         true,
         false,
         false,
         {"Plexo Ads Initialization Failed: InternalError - initialisation failed (set to fail)"},
         {"Reklam HAZZIR"}},
        {"loads fail", true, false, true, true, {"Plexo Ads initialization complete.11"}, {"Reklam HAZZIR"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Opened before the scene is made, so that lines written while it is being built are
        // counted too.
        ScopedLogCapture log;
        AdsOptions o;
        o.online = c.online;
        o.failInitialise = c.failInitialise;
        o.failLoad = c.failLoad;
        AdsScene s(o);
        s.startGame();
        for (const auto& line : c.lines)
            EXPECT_EQ(countLines(log.lines(), line), 2) << line;
        for (const auto& line : c.absent)
            EXPECT_EQ(countLines(log.lines(), line), 0) << line;
        // A load is asked for once per placement in every case, even with the service not
        // initialised; the refusal shows up in the error lines below.
        EXPECT_EQ(countLines(log.lines(), "Loading Ad: Interstitial_Android"), 1);
        EXPECT_EQ(countLines(log.lines(), "Loading Ad: Rewarded_Android"), 1);
        // A service that is not initialised is the reason given first. Offline expects
        // NotInitialized for both units, while "loads fail" has ready true and so expects NoFill.
        if (!c.ready || c.failLoad) {
            const std::string reason = !c.ready ? "NotInitialized - the service is not initialised"
                                                : "NoFill - no ad to show (set to fail)";
            EXPECT_EQ(countLines(log.lines(), "Error loading Ad Unit: Rewarded_Android - " + reason), 1);
            EXPECT_EQ(countLines(log.lines(), "Error loading Ad Unit: Interstitial_Android - " + reason), 1);
        }
        EXPECT_EQ(s.rewarded().reklamHazirMi(), c.ready);
        EXPECT_EQ(s.interstitial().reklamHazirMi(), c.ready);
        EXPECT_EQ(s.rewarded().gameId(), "1000001");
        EXPECT_EQ(s.interstitial().adUnitId(), "Interstitial_Android");
        EXPECT_EQ(s.rewarded().adUnitId(), "Rewarded_Android");
        // The video buttons follow the service's readiness.
        EXPECT_EQ(videoColour(s), c.ready ? red : grey);
    }
}

TEST(AdPlacement, VideoButtonsTurnRedWhenTheServiceBecomesReadyAfterTheFirstCheck) {
    const Rgba red = KvFunc::stringToColor("FD5050");
    const Rgba grey = KvFunc::stringToColor("939393");
    AdsScene s;
    // Initialising outlasts the first readiness check 1.2 s after set-up.
    s.sim->initialiseSeconds = 3;
    // At 2 s the check at 1.2 s has passed and found nothing, and the 3 s of initialising are not
    // over. The further 1.5 s bring the clock to 3.5 s, past the end of initialising, with no
    // second start in between.
    s.step(2);
    EXPECT_FALSE(s.rewarded().reklamHazirMi());
    EXPECT_EQ(videoColour(s), grey);
    // The rewarded placement's load listener colours the buttons as soon as the service is ready.
    s.step(1.5);
    EXPECT_TRUE(s.rewarded().reklamHazirMi());
    EXPECT_EQ(videoColour(s), red);
}

// The services carry the game identifiers of both platforms, so the choice rests on the device's
// platformName alone. The default "Linux" of the other tests gives the Android names.
TEST(AdPlacement, OnIOSThePlacementsAndGameIdentifierAreTheIOSOnes) {
    ScopedLogCapture log;
    AdsOptions o;
    o.platform = "iOS";
    AdsScene s(o);
    s.startGame();
    EXPECT_EQ(s.interstitial().adUnitId(), "Interstitial_iOS");
    EXPECT_EQ(s.rewarded().adUnitId(), "Rewarded_iOS");
    EXPECT_EQ(s.rewarded().gameId(), "1000002");
    EXPECT_EQ(countLines(log.lines(), "Loading Ad: Rewarded_iOS"), 1);
}

TEST(AdPlacement, RewardedShowOutcomesReachTheListenerOnlyWhenTheShowEnds) {
    struct Case {
        const char* name;
        bool failShow;
        // The service call that ends the show; null when the show fails by itself and there is
        // nothing to end.
        bool (SimulatedAdService::*end)();
        std::string line;
        std::vector<Result> results;
    };
    // Closing early still gives the listener a result, with false. The two failures give it none,
    // so a caller waiting for an answer cannot count on getting one.
    const Case cases[] = {
        {"watched",
         false,
         &SimulatedAdService::complete,
         "Ödüllü reklam bitti, ödülü ver : COMPLETED",
         {{7, 3, true}}},
        {"closed early",
         false,
         &SimulatedAdService::skip,
         "Ödüllü reklam bitti, ödülü ver : SKIPPED",
         {{7, 3, false}}},
        {"player fails",
         false,
         &SimulatedAdService::fail,
         "Error showing Ad Unit Rewarded_Android: PlayerError - the ad stopped playing",
         {}},
        {"show fails",
         true,
         nullptr,
         "Error showing Ad Unit Rewarded_Android: InternalError - the ad could not be shown (set to fail)",
         {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        AdsOptions o;
        o.failShow = c.failShow;
        AdsScene s(o);
        s.startGame();
        std::vector<Result> results;
        s.rewarded().addEvent_delegate_rewardedAds(
            [&results](int32_t t, int32_t i, bool w) { results.emplace_back(t, i, w); });
        // Start-up sends reports and writes lines of its own; clearing here and opening the log
        // afterwards leaves just those of the one request below.
        s.sender->clearSentRecords();
        ScopedLogCapture log;
        // The first two arguments come back to the listener as 7 and 3; the last two go to the
        // report as level_no "5" and ads_info "x".
        s.rewarded().reklamiGosterRewarded(7, 3, 5, "x");
        EXPECT_EQ(countLines(log.lines(), "Showing Ad: Rewarded_Android"), 1);
        EXPECT_EQ(countLines(log.lines(), "Showing Ad 2: Rewarded_Android"), 1);
        s.step(0.5);
        EXPECT_TRUE(results.empty());
        if (c.end) {
            // Unary * binds tighter than .*, so the member is called on the service itself and not
            // on the shared_ptr.
            EXPECT_TRUE((*s.sim.*c.end)());
        }
        s.step(0.1);
        EXPECT_EQ(countLines(log.lines(), c.line), 1);
        EXPECT_EQ(results, c.results);
        // No outcome may leave an ad on screen or the world paused, since the game would then stay
        // frozen after a failed show.
        EXPECT_EQ(s.sim->showing(), AdKind::None);
        EXPECT_FALSE(s.world.paused());
        // The show request is reported whatever its outcome.
        const auto reports = s.sentTo(Enum_TableName::pellinor_ads_showing);
        ASSERT_EQ(reports.size(), 1u);
        // An ASSERT, because the lines after it index the fields and would read past the end of a
        // shorter record.
        ASSERT_GE(reports[0].fields.size(), 2u);
        EXPECT_EQ(reports[0].fields[0], (std::pair<std::string, std::string>("level_no", "5")));
        EXPECT_EQ(reports[0].fields[1], (std::pair<std::string, std::string>("ads_info", "x")));
    }
}

TEST(AdPlacement, OneResultPerRewardedRequestAndNoneFromTheInterstitial) {
    AdsScene s;
    s.startGame();
    std::vector<Result> results;
    s.rewarded().addEvent_delegate_rewardedAds(
        [&results](int32_t t, int32_t i, bool w) { results.emplace_back(t, i, w); });
    // The signs are flipped so that a result from this placement could not be mistaken for one of
    // the rewarded placement: a request 1, 4 would arrive here as -1, -4.
    s.interstitial().addEvent_delegate_rewardedAds(
        [&results](int32_t t, int32_t i, bool w) { results.emplace_back(-t, -i, w); });

    s.rewarded().reklamiGosterRewarded(1, 4, 2, "");
    s.sim->complete();
    // A second completion of the same request is not a second reward.
    s.rewarded().OnShowComplete("Rewarded_Android", AdShowCompletionState::Completed);
    s.interstitial().OnShowComplete("Interstitial_Android", AdShowCompletionState::Completed);
    EXPECT_EQ(results, (std::vector<Result>{{1, 4, true}}));

    // A new request earns a new result: the limit is one per request, not one per placement.
    s.rewarded().reklamiGosterRewarded(2, 1, 2, "");
    // No step follows, so the listener must have run by the time skip returns.
    s.sim->skip();
    EXPECT_EQ(results, (std::vector<Result>{{1, 4, true}, {2, 1, false}}));
}

TEST(AdPlacement, ChanceRuleDecidesWhetherAnInterstitialIsShownAndReported) {
    struct Case {
        int32_t chance;
        bool rewardedInstance;
        bool online;
        // Requests that reach the service, ads that really appear, and reports sent. They are
        // counted apart because an offline request gives 1, 0, 1.
        int shows, shownOnScreen, reports;
    };
    // The interstitial rows use 0, a negative value and 100, whose outcome does not depend on the
    // random draw; a value between would make the test pass or fail by luck.
    const Case cases[] = {
        {0, false, true, 0, 0, 0},    {-5, false, true, 0, 0, 0},
        {100, false, true, 1, 1, 1},  {0, true, true, 1, 1, 1}, // the rewarded instance asks on every request
        {100, false, false, 1, 0, 1}, // not initialised: asked and reported, nothing on screen
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.chance) + (c.rewardedInstance ? " rewarded" : " interstitial") +
                     (c.online ? "" : " offline"));
        AdsOptions o;
        o.online = c.online;
        AdsScene s(o);
        s.startGame();
        // Reports are kept while offline too, so the count below is the game's asking, not the network.
        s.device->online = true;
        // Changed in the live settings after start-up, so the rule has to read the value at the
        // request and not keep one from set-up.
        s.mc->kvPrefs->gameJsonAds.reklamOyunSonuCikmaYuzdesi = c.chance;
        s.sender->clearSentRecords();
        ScopedLogCapture log;
        KVAds& ads = c.rewardedInstance ? s.rewarded() : s.interstitial();
        if (c.rewardedInstance)
            ads.reklamiGosterRewarded(1, 0, 3, "");
        else
            ads.reklamiGoster(3, "");
        const std::string unit = ads.adUnitId();
        EXPECT_EQ(countLines(log.lines(), "Showing Ad: " + unit), c.shows);
        EXPECT_EQ(countLines(log.lines(), "Showing Ad 2: " + unit), c.shownOnScreen);
        // None does not pick out a kind here: the same call is expected to give 1 for the shown
        // interstitial and 1 for the shown rewarded ad.
        EXPECT_EQ(s.sim->shownCount(AdKind::None), c.shownOnScreen);
        EXPECT_EQ(int(s.sentTo(Enum_TableName::pellinor_ads_showing).size()), c.reports);
    }
}

TEST(AdPlacement, WithoutAdsControlAPlacementStaysInert) {
    AdsScene s;
    s.startGame();
    // The scene's own service is already initialised after startGame, so it could not show that
    // the spare left it alone. A fresh one starts untouched.
    auto fresh = std::make_shared<SimulatedAdService>(s.device);
    s.services.ads = fresh;
    s.mc->isAdsControl = false;
    SceneNode& n = s.world.createNode("SpareAds");
    KVAds& spare = n.addComponent<KVAds>();
    ScopedLogCapture log;
    // Both ways in are tried, set-up and a direct load, since either could start the service.
    spare.firstSetting(*s.mc, true);
    spare.LoadAd();
    // Ticked by hand because step drives s.sim, which is still the old service. Five seconds is
    // ample: startGame gets a service ready within 2.5.
    fresh->tick(5);
    EXPECT_TRUE(log.lines().empty());
    EXPECT_FALSE(fresh->initialising());
    EXPECT_FALSE(fresh->isInitialized());
    EXPECT_FALSE(spare.reklamHazirMi());
}

} // namespace
} // namespace sk::test
