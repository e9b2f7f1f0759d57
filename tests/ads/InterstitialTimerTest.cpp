// The interstitial timer in the whole game: an attempt every interval of fixed-step time through every
// phase, the chance applied at each attempt, and a timer that starts only from the stored settings.
#include "AdsScene.h"

#include "flow/LevelControl.h"
#include "flow/MainControl.h"
#include "services/KvPrefs.h"

#include <gtest/gtest.h>

#include <cmath>

namespace sk::test {
namespace {

GameJsonAds timedAds(int32_t interval, int32_t chance) {
    GameJsonAds ads = AdsOptions::defaultAds();
    ads.reklamKacSaniyedeBirCiksin = interval;
    ads.reklamOyunSonuCikmaYuzdesi = chance;
    return ads;
}

struct Attempt {
    double fixedTime;
    std::string phase;
};

// Plays `seconds` of game time; each interstitial that comes up is noted and closed as a player would
// close it once it lets them.
std::vector<Attempt> playClosingAds(AdsScene& s, double seconds) {
    std::vector<Attempt> out;
    const double end = s.world.time().time + seconds;
    while (s.world.time().time < end) {
        s.step(1.0 / 60);
        if (s.sim->showing() == AdKind::Interstitial) {
            out.push_back({s.world.time().fixedTime, std::string(s.control->phaseName())});
            s.step(s.sim->interstitialWaitSeconds + 0.1);
            EXPECT_TRUE(s.sim->close());
        }
    }
    return out;
}

TEST(InterstitialTimer, AttemptsEveryIntervalOfFixedStepTimeInEveryPhase) {
    AdsScene s(AdsOptions{timedAds(30, 100)});
    s.startGame();
    s.sender->clearSentRecords();
    std::vector<Attempt> attempts = playClosingAds(s, 29);
    // The level ends: the finish, then the end panel.
    s.control->gameEnd(1);
    for (const auto& a : playClosingAds(s, 29))
        attempts.push_back(a);
    // The next level is built and played.
    s.control->nextLevel(0);
    for (const auto& a : playClosingAds(s, 35))
        attempts.push_back(a);

    ASSERT_EQ(attempts.size(), 3u);
    EXPECT_EQ(attempts[0].phase, "playing");
    EXPECT_EQ(attempts[1].phase, "endPanel");
    EXPECT_EQ(attempts[2].phase, "playing");
    for (size_t i = 1; i < attempts.size(); ++i)
        EXPECT_NEAR(attempts[i].fixedTime - attempts[i - 1].fixedTime, 30.0, 0.021) << i;
    // Set up 0.1 s after the root was made: the first attempt 30 s later.
    EXPECT_NEAR(attempts[0].fixedTime, 30.1, 0.05);
    EXPECT_EQ(s.sim->shownCount(AdKind::Interstitial), 3);
    const auto reports = s.sentTo(Enum_TableName::pellinor_ads_showing);
    ASSERT_EQ(reports.size(), 3u);
    EXPECT_EQ(AdsScene::field(reports[0], "ads_info"), "");
    EXPECT_EQ(AdsScene::field(reports[0], "level_no"), std::to_string(1));
}

TEST(InterstitialTimer, NextIntervalIsReadFromTheCurrentSettingsAtEachFiring) {
    AdsScene s(AdsOptions{timedAds(30, 100)});
    s.startGame();
    s.mc->kvPrefs->gameJsonAds.reklamKacSaniyedeBirCiksin = 10;
    const auto attempts = playClosingAds(s, 60);
    ASSERT_GE(attempts.size(), 3u);
    EXPECT_NEAR(attempts[0].fixedTime, 30.1, 0.05);
    EXPECT_NEAR(attempts[1].fixedTime - attempts[0].fixedTime, 10.0, 0.021);
}

TEST(InterstitialTimer, SettingsThatTurnTheIntervalToZeroStopTheTimerAtItsNextFiring) {
    AdsScene s(AdsOptions{timedAds(30, 100)});
    s.startGame();
    s.sender->clearSentRecords();
    // A newer record from the server without timed interstitials.
    s.mc->kvPrefs->gameJsonAds.reklamKacSaniyedeBirCiksin = 0;
    const auto attempts = playClosingAds(s, 45);
    // The attempt already due still comes; then no more, rather than one at every step.
    EXPECT_EQ(attempts.size(), 1u);
    EXPECT_EQ(s.sentTo(Enum_TableName::pellinor_ads_showing).size(), 1u);
    EXPECT_FALSE(s.control->isAds);
}

TEST(InterstitialTimer, ChanceOfZeroFiresButShowsAndReportsNothing) {
    AdsScene s(AdsOptions{timedAds(30, 0)});
    s.startGame();
    s.sender->clearSentRecords();
    s.step(65);
    EXPECT_EQ(s.sim->shownCount(AdKind::None), 0);
    EXPECT_TRUE(s.sentTo(Enum_TableName::pellinor_ads_showing).empty());
    // Reloaded at each firing: about 5 s left after 65 s of play.
    EXPECT_TRUE(s.control->isAds);
    EXPECT_GT(s.control->timeAds, 0.0f);
    EXPECT_LE(s.control->timeAds, 30.0f);
}

TEST(InterstitialTimer, IntervalAdoptedFromTheServerInTheSameRunStartsNoTimer) {
    AdsScene s(AdsOptions{timedAds(0, 100)});
    s.startGame();
    s.mc->applyRemoteSettings(R"({"settingNumber":11,"reklamOyunSonuCikmaYuzdesi":100,)"
                              R"("isPublishertatics":1,"reklamKacSaniyedeBirCiksin":30,)"
                              R"("isRewardedVideo":1,"isInternetOlmadanOyunAcilmasin":0})");
    ASSERT_EQ(s.mc->kvPrefs->gameJsonAds.reklamKacSaniyedeBirCiksin, 30);
    s.step(65);
    EXPECT_FALSE(s.control->isAds);
    EXPECT_EQ(s.sim->shownCount(AdKind::None), 0);
}

} // namespace
} // namespace sk::test
