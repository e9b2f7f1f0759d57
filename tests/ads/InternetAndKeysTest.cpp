// The internet check with its screen, and the development keys that drive the ads, only in a
// development build.
#include "AdsScene.h"

#include "engine/core/Input.h"
#include "engine/core/ScopedLogCapture.h"
#include "flow/LevelControl.h"
#include "flow/MainControl.h"
#include "level/LevelPC.h"

#include <gtest/gtest.h>

namespace sk::test {
namespace {

TEST(InternetCheck, CoversTheGameWhenRequiredAndOfflineAndSetsTheAdsUpAgainWhenOnline) {
    struct Case {
        const char* name;
        int32_t required;
        bool online;
        bool screen;
        int errorLines;
        int rewardedLoads; // by 2.5 s: the check's own load comes before the one 1.2 s after set-up
    };
    const Case cases[] = {
        {"not required, offline", 0, false, false, 0, 1},
        {"required, offline", 1, false, true, 1, 1},
        {"required, online", 1, true, false, 0, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        AdsOptions o;
        o.ads.isInternetOlmadanOyunAcilmasin = c.required;
        o.online = c.online;
        ScopedLogCapture log;
        AdsScene s(o);
        // The game's check asks the world's device, as the programs wire it.
        s.world.setDeviceFacts(s.device);
        s.startGame();
        SceneNode* screen = s.mc->internetUI.get();
        ASSERT_NE(screen, nullptr);
        EXPECT_EQ(screen->activeSelf(), c.screen);
        EXPECT_EQ(countLines(log.lines(), "Error. Check internet connection!"), c.errorLines);
        EXPECT_EQ(countLines(log.lines(), "Loading Ad: Rewarded_Android"), c.rewardedLoads);
        EXPECT_EQ(countLines(log.lines(), "Loading Ad: Interstitial_Android"), c.rewardedLoads);
        // The game start that follows lets the level play in any case; the screen stays over it.
        ASSERT_NE(s.level(), nullptr);
        EXPECT_TRUE(s.level()->state().isPlay);
        // Run once: nothing checks again.
        s.step(5);
        EXPECT_EQ(countLines(log.lines(), "Error. Check internet connection!"), c.errorLines);
    }
}

TEST(DevelopmentKeys, AdKeysWorkOnlyInADevelopmentBuild) {
    for (const bool dev : {false, true}) {
        SCOPED_TRACE(dev ? "--dev" : "release");
        AdsOptions o;
        o.developmentBuild = dev;
        AdsScene s(o);
        s.startGame();
        ASSERT_EQ(s.control->isRealGame, !dev);
        s.sender->clearSentRecords();
        ScopedLogCapture log;

        s.world.input().tapKey(Key::K);
        s.step(1.0 / 60);
        EXPECT_EQ(countLines(log.lines(), "Loading Ad: Rewarded_Android"), dev ? 1 : 0);

        s.world.input().tapKey(Key::L);
        s.step(1.0 / 60);
        EXPECT_EQ(s.sim->showing(), dev ? AdKind::Rewarded : AdKind::None);
        const auto reports = s.sentTo(Enum_TableName::pellinor_ads_showing);
        ASSERT_EQ(reports.size(), dev ? 1u : 0u);
        if (dev) {
            EXPECT_EQ(AdsScene::field(reports[0], "level_no"), "12");
            EXPECT_EQ(AdsScene::field(reports[0], "ads_info"), "1");
        }
    }
}

} // namespace
} // namespace sk::test
