// The simulated ad service on its own: its timing, its failures, the overlay and the world's clock.
#include "engine/services/SimulatedAdService.h"
#include "engine/core/World.h"
#include "engine/services/FixedDeviceFacts.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/UIButton.h"
#include "engine/ui/UIEventSystem.h"
#include "engine/ui/UIImage.h"
#include "engine/ui/UIRect.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace sk::test {
namespace {

// Writes every callback it hears as one line.
struct Recorder final : AdInitializationListener, AdLoadListener, AdShowListener {
    // Kept in the order heard, with placement and outcome in the text, so one comparison checks
    // which callbacks came, for what, with which result and in what order.
    std::vector<std::string> calls;
    void OnInitializationComplete() override { calls.push_back("init"); }
    // The message text is left out here and in the other failure callbacks, so the expectations do
    // not depend on its wording.
    void OnInitializationFailed(AdInitializationError e, const std::string&) override {
        calls.push_back("initFailed " + std::string(enumName(e)));
    }
    void OnAdLoaded(const std::string& id) override { calls.push_back("loaded " + id); }
    void OnAdFailedToLoad(const std::string& id, AdLoadError e, const std::string&) override {
        calls.push_back("loadFailed " + id + " " + std::string(enumName(e)));
    }
    void OnShowFailure(const std::string& id, AdShowError e, const std::string&) override {
        calls.push_back("showFailed " + id + " " + std::string(enumName(e)));
    }
    void OnShowStart(const std::string& id) override { calls.push_back("start " + id); }
    void OnShowClick(const std::string& id) override { calls.push_back("click " + id); }
    void OnShowComplete(const std::string& id, AdShowCompletionState s) override {
        calls.push_back("complete " + id + " " + std::string(enumName(s)));
    }
};

using Calls = std::vector<std::string>;

// Member order matters: the device is built before the service that takes its address. Members are
// destroyed in reverse, so the recorder and the world go before the service, which therefore has
// to cope with its world disappearing first.
struct ServiceFixture {
    FixedDeviceFacts device;
    SimulatedAdService ads{&device};
    World world;
    Recorder r;

    ServiceFixture() { ads.attach(world); }
    void run(double seconds) {
        // The added half rounds to the nearest whole step: 0.1 s gives 6.5 and so 6 steps, and
        // 1/60 s gives 1.5 and so a single step.
        for (long i = 0; i < long(seconds * 60 + 0.5); ++i) {
            // The service is ticked separately from the world, so an ad's countdown goes on while
            // the world is paused.
            ads.tick(1.0f / 60);
            world.frame(1.0f / 60);
        }
    }
    // Runs slightly past the initialising time, then drops the "init" line, so a test that starts
    // here sees just the calls it causes itself.
    void initialise() {
        ads.initialize("42", false, &r);
        run(ads.initialiseSeconds + 0.1);
        r.calls.clear();
    }
    // Press and release at the middle of a node's rectangle, as a finger would.
    void tapOn(SceneNode& node) {
        const Vec2 at = node.getComponent<UIRect>()->screenRect().center();
        world.input().pointerDown(at);
        world.input().pointerUp(at);
        // One frame after the release lets the press take effect before the caller checks the
        // result.
        run(1.0 / 60);
    }
};

TEST(SimulatedAdService, InitialisesAfterAMomentWhenOnlineAndLoadsAskedMeanwhileFollow) {
    struct Case {
        const char* name;
        bool online, failInitialise, failLoad;
        Calls calls;
    };
    // A load asked for before initialising is done is held and answered afterwards. If
    // initialising fails, the waiting load fails too, with NotInitialized and not with the reason
    // of the first failure.
    const Case cases[] = {
        {"online", true, false, false, {"init", "loaded Rewarded_Android"}},
        {"offline",
         false,
         false,
         false,
         {"initFailed NoNetwork", "loadFailed Rewarded_Android NotInitialized"}},
        {"set to fail",
         true,
         true,
         false,
         {"initFailed InternalError", "loadFailed Rewarded_Android NotInitialized"}},
        {"load set to fail", true, false, true, {"init", "loadFailed Rewarded_Android NoFill"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ServiceFixture f;
        // The switches are set before the first call, so they hold for the whole case.
        f.device.online = c.online;
        f.ads.failInitialise = c.failInitialise;
        f.ads.failLoad = c.failLoad;
        f.ads.initialize("42", false, &f.r);
        f.ads.load("Rewarded_Android", &f.r);
        // Nothing is answered inside the calls, and initialising takes its moment.
        EXPECT_TRUE(f.r.calls.empty());
        // Stops 0.1 s short of the moment, to show that the answer does not come early.
        f.run(f.ads.initialiseSeconds - 0.1);
        EXPECT_TRUE(f.r.calls.empty());
        EXPECT_FALSE(f.ads.isInitialized());
        // Brings the total to initialiseSeconds + loadSeconds + 0.1, enough for the initialising
        // and then the load that waited for it.
        f.run(0.2 + f.ads.loadSeconds);
        EXPECT_EQ(f.r.calls, c.calls);
        EXPECT_EQ(f.ads.isInitialized(), c.online && !c.failInitialise);
    }
}

TEST(SimulatedAdService, ShowRefusedWithTheReasonAndNothingOnScreen) {
    struct Case {
        const char* name;
        bool initialise, failShow, alreadyShowing;
        std::string call;
    };
    const Case cases[] = {
        {"not initialised", false, false, false, "showFailed Interstitial_Android NotInitialized"},
        {"set to fail", true, true, false, "showFailed Interstitial_Android InternalError"},
        {"another on screen", true, false, true, "showFailed Interstitial_Android AlreadyShowing"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ServiceFixture f;
        if (c.initialise)
            f.initialise();
        // The ad already on screen reports to its own recorder, so the main one holds nothing but
        // the refusal.
        Recorder other;
        if (c.alreadyShowing)
            f.ads.show("Rewarded_Android", &other);
        // Set after the first show, so it can affect only the interstitial.
        f.ads.failShow = c.failShow;
        f.ads.show("Interstitial_Android", &f.r);
        f.run(0.1);
        EXPECT_EQ(f.r.calls, Calls{c.call});
        // A refused show is not counted as shown, and below, an ad that was already up stays up.
        EXPECT_EQ(f.ads.shownCount(AdKind::Interstitial), 0);
        EXPECT_EQ(f.ads.showing(), c.alreadyShowing ? AdKind::Rewarded : AdKind::None);
    }
}

TEST(SimulatedAdService, OverlayCoversTheScreenAndTheWorldStandsStillUntilTheAdEnds) {
    ServiceFixture f;
    f.initialise();
    f.run(1);
    // Compared for exact equality later: frames are still run while the ad is up, but they must
    // not advance the world's time at all.
    const double before = f.world.time().time;
    f.ads.show("Rewarded_Android", &f.r);
    EXPECT_EQ(f.ads.showing(), AdKind::Rewarded);
    EXPECT_EQ(f.ads.shownCount(AdKind::Rewarded), 1);
    SceneNode* overlay = f.ads.overlay();
    ASSERT_NE(overlay, nullptr);
    const Canvas* canvas = overlay->getComponent<Canvas>();
    ASSERT_NE(canvas, nullptr);
    // The overlay has to sort above the game's own canvases, or touches and drawing would reach
    // them first.
    EXPECT_GE(canvas->sortOrder, 1000);
    ASSERT_NE(f.ads.closeButton(), nullptr);
    // Touches anywhere land on the ad, never on the game below.
    const SceneNode* hit = f.world.ui().hitTest(Vec2(540, 300));
    ASSERT_NE(hit, nullptr);
    EXPECT_TRUE(hit->isChildOf(*overlay));

    // Ends in the middle of a second to show that the countdown rounds up. With a length of 15 s,
    // 10.5 s would be left and the text would read 11, which is 15 - 4.
    f.run(4.5);
    EXPECT_EQ(f.world.time().time, before);
    EXPECT_TRUE(f.world.paused());
    EXPECT_EQ(f.ads.countdownText(), "Reward in " + std::to_string(int(f.ads.rewardedSeconds) - 4));
    EXPECT_EQ(f.r.calls, Calls{"start Rewarded_Android"});

    // Together with the 4.5 s already run this goes past the full length. Nobody presses anything,
    // so the ad completes by itself.
    f.run(f.ads.rewardedSeconds);
    EXPECT_EQ(f.r.calls, (Calls{"start Rewarded_Android", "complete Rewarded_Android COMPLETED"}));
    EXPECT_EQ(f.ads.showing(), AdKind::None);
    EXPECT_EQ(f.ads.overlay(), nullptr);
    EXPECT_FALSE(f.world.paused());
    f.run(1);
    EXPECT_GT(f.world.time().time, before);
}

TEST(SimulatedAdService, CloseButtonSkipsARewardedAdAndClosesAnInterstitialOnlyAfterItsWait) {
    {
        SCOPED_TRACE("rewarded");
        ServiceFixture f;
        f.initialise();
        f.ads.show("Rewarded_Android", &f.r);
        // Before the reward is due the close button works at once, and the result is SKIPPED.
        f.run(2);
        f.tapOn(*f.ads.closeButton());
        EXPECT_EQ(f.r.calls, (Calls{"start Rewarded_Android", "complete Rewarded_Android SKIPPED"}));
        EXPECT_EQ(f.ads.showing(), AdKind::None);
    }
    {
        SCOPED_TRACE("interstitial");
        ServiceFixture f;
        f.initialise();
        f.ads.show("Interstitial_Android", &f.r);
        // One second before the wait is over, so this press has to be ignored.
        f.run(f.ads.interstitialWaitSeconds - 1);
        f.tapOn(*f.ads.closeButton());
        EXPECT_EQ(f.ads.showing(), AdKind::Interstitial);
        // Waiting longer never ends it by itself.
        f.run(30);
        EXPECT_EQ(f.ads.showing(), AdKind::Interstitial);
        EXPECT_EQ(f.ads.countdownText(), "");
        // The same button works now. Closing an interstitial counts as COMPLETED, unlike closing a
        // rewarded ad early.
        f.tapOn(*f.ads.closeButton());
        EXPECT_EQ(f.r.calls,
                  (Calls{"start Interstitial_Android", "complete Interstitial_Android COMPLETED"}));
        EXPECT_EQ(f.ads.showing(), AdKind::None);
    }
}

TEST(SimulatedAdService, TapThatClosesTheAdNeverReachesTheGameBelow) {
    ServiceFixture f;
    f.initialise();
    // A game button right under the ad's close button.
    SceneNode& hud = f.world.createNode("Hud");
    // Well below the overlay's order of at least 1000, so the ad's button is the one on top.
    hud.addComponent<Canvas>().sortOrder = 10;
    int gameClicks = 0;
    f.ads.show("Rewarded_Android", &f.r);
    f.run(1);
    // Copied while the button exists, because the same point is pressed again after the ad and its
    // button have gone.
    const ScreenRect closeRect = f.ads.closeButton()->getComponent<UIRect>()->screenRect();
    SceneNode& under = f.world.createNode("GameButton", &hud);
    auto& rect = under.addComponent<UIRect>();
    // Fills its parent, so the game button lies under the close button wherever that is placed.
    rect.stretch = true;
    under.addComponent<UIButton>().onClick = [&gameClicks] { ++gameClicks; };
    f.world.input().pointerDown(closeRect.center());
    f.world.input().pointerUp(closeRect.center());
    f.run(1.0 / 60);
    EXPECT_EQ(f.ads.showing(), AdKind::None);
    // Leaves time for a click that might arrive late, after the overlay is gone.
    f.run(0.5);
    EXPECT_EQ(gameClicks, 0);
    // The game's button itself still works once the ad has gone.
    f.world.input().pointerDown(closeRect.center());
    f.world.input().pointerUp(closeRect.center());
    f.run(1.0 / 60);
    // Exactly one: the second press is heard and the one that closed the ad was not passed on
    // afterwards.
    EXPECT_EQ(gameClicks, 1);
}

TEST(SimulatedAdService, ControlsEndTheAdOnScreenWithTheirOutcome) {
    struct Case {
        const char* name;
        bool (SimulatedAdService::*control)();
        std::string last;
    };
    // The first three end the ad. A click is reported but leaves the ad up and the world paused.
    const Case cases[] = {
        {"complete", &SimulatedAdService::complete, "complete Rewarded_Android COMPLETED"},
        {"skip", &SimulatedAdService::skip, "complete Rewarded_Android SKIPPED"},
        {"fail", &SimulatedAdService::fail, "showFailed Rewarded_Android PlayerError"},
        {"click", &SimulatedAdService::click, "click Rewarded_Android"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ServiceFixture f;
        f.initialise();
        // With no ad on screen a control returns false, and the full list compared below shows
        // that it called nobody.
        EXPECT_FALSE((f.ads.*c.control)());
        f.ads.show("Rewarded_Android", &f.r);
        f.run(0.1);
        EXPECT_TRUE((f.ads.*c.control)());
        EXPECT_EQ(f.r.calls, (Calls{"start Rewarded_Android", c.last}));
        const bool stillShowing = std::string(c.name) == "click";
        EXPECT_EQ(f.ads.showing(), stillShowing ? AdKind::Rewarded : AdKind::None);
        EXPECT_EQ(f.world.paused(), stillShowing);
    }
}

TEST(SimulatedAdService, ForgottenListenerHearsNothingMore) {
    ServiceFixture f;
    f.ads.initialize("42", false, &f.r);
    f.ads.load("Interstitial_Android", &f.r);
    // Forgotten before either answer is due. The initialising itself still finishes, as the last
    // check of this part shows; only its listener is dropped.
    f.ads.forget(&f.r);
    f.run(2);
    EXPECT_TRUE(f.r.calls.empty());
    EXPECT_TRUE(f.ads.isInitialized());

    f.ads.show("Interstitial_Android", &f.r);
    // The recorder must not even hear the start, so show does not call its listener on the spot,
    // and the later complete has nobody left to tell.
    f.ads.forget(&f.r);
    f.ads.complete();
    f.run(0.1);
    EXPECT_TRUE(f.r.calls.empty());
}

TEST(SimulatedAdService, LetsGoOfAWorldThatGoes) {
    // Built by hand and not with the fixture, because here the world has to end while the service
    // lives on.
    FixedDeviceFacts device;
    SimulatedAdService ads(&device);
    Recorder r;
    {
        World world;
        ads.attach(world);
        ads.initialize("42", false, &r);
        for (int i = 0; i < 60; ++i)
            ads.tick(1.0f / 60);
        ads.show("Rewarded_Android", &r);
        ads.load("Rewarded_Android", &r);
    }
    // Drops what was heard while the world existed, such as the initialising, so the check covers
    // what comes after its end.
    r.calls.clear();
    // The show and the load were for objects of that world: nothing is called, nothing is on screen.
    ads.tick(1);
    EXPECT_TRUE(r.calls.empty());
    EXPECT_EQ(ads.showing(), AdKind::None);
    EXPECT_EQ(ads.overlay(), nullptr);
}

} // namespace
} // namespace sk::test
