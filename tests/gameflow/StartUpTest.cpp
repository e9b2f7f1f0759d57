// Start-up: its timing, its order, the build switches, the loading screen, the internet check and the
// reply that may bring newer ad settings.
#include "FlowScene.h"

#include "engine/core/ScopedLogCapture.h"
#include "engine/services/FixedDeviceFacts.h"
#include "flow/LevelControl.h"
#include "flow/MainControl.h"
#include "level/LevelPC.h"
#include "services/KVInternetSend.h"
#include "services/KvPrefs.h"
#include "services/KvStatics.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace sk::test {
namespace {

// Gives the position of the first line equal to the text, or lines.size() when there is none, so a
// missing line sorts behind each one that was found.
size_t indexOf(const std::vector<std::string>& lines, const std::string& text) {
    const auto it = std::find(lines.begin(), lines.end(), text);
    return it == lines.end() ? lines.size() : size_t(it - lines.begin());
}

TEST(StartUp, RunsOnceATenthOfASecondAfterCreationAndKeepsTheScreenAwake) {
    PlatformServices services = memoryServices();
    FlowScene s(services);
    EXPECT_TRUE(s.world.screen().keepsAwake());
    // Half of the 0.1 s delay: nothing may have run yet, not even the loading of the settings.
    s.world.advance(0.05);
    EXPECT_FALSE(s.mc->started());
    EXPECT_FALSE(s.store().hasKey(KvPrefs::isMyPrefsKey));
    // Brings the clock to 0.15 s, past the delay.
    s.world.advance(0.1);
    EXPECT_TRUE(s.mc->started());
    EXPECT_TRUE(s.store().hasKey(KvPrefs::isMyPrefsKey)) << "settings loaded on the program's store";

    // A second call (a stray timed call) must not run the sequence again.
    const size_t opened = s.firstSender->sentRecords().size();
    // The opening request serves as the trace of a run: a repeated sequence would add a record to
    // firstSender.
    s.mc->firstSetting();
    EXPECT_EQ(s.firstSender->sentRecords().size(), opened);
}

TEST(StartUp, StepsRunInTheirOrder) {
    PlatformServices services = memoryServices();
    // Capturing begins before the scene is built, so lines logged during its construction are in
    // the list too.
    ScopedLogCapture log;
    FlowScene s(services);
    s.startGame();

    // The start-up request goes out once, on its own sender, with no fields of its own.
    ASSERT_EQ(s.firstSender->sentRecords().size(), 1u);
    const auto& opening = s.firstSender->sentRecords()[0];
    EXPECT_EQ(opening.table, Enum_TableName::pellinor_app_opening);
    ASSERT_FALSE(opening.fields.empty());
    EXPECT_EQ(opening.fields.front().first, "vl_platform");

    // The game-started event comes before the first level start.
    const auto& events = s.statics->events();
    // An exact count, so that both indexes below exist and no further event slipped in between or
    // after them.
    ASSERT_EQ(events.size(), 2u);
    EXPECT_EQ(events[0].kind, KvStatics::Event::Kind::GameStart);
    EXPECT_EQ(events[1].kind, KvStatics::Event::Kind::LevelStart);
    EXPECT_EQ(events[1].levelNumber, 1);

    const auto& lines = log.lines();
    const size_t gameStarted = indexOf(lines, "Zestkit : GameStart ");
    const size_t fresh = indexOf(lines, "oğlum kayıtlı level yokmuşşşş ya la");
    const size_t saved = indexOf(lines, "Level Kaydedildi ");
    // The three comparisons also prove that each line was logged. A missing line has the index
    // lines.size(): without the saved line the last check fails, and without the game-started line
    // the first one does, since nothing is greater than that index.
    EXPECT_LT(gameStarted, fresh);
    EXPECT_LT(fresh, saved);
    EXPECT_LT(saved, lines.size());

    ASSERT_NE(s.level(), nullptr);
    EXPECT_TRUE(s.level()->state().isPlay);
    EXPECT_FALSE(s.mc->internetUI->activeSelf());
    // The opening request is absent here because it went out on firstSender; this list holds the
    // report of the level start.
    EXPECT_EQ(s.sentTables(), std::vector<std::string>{"pellinor_game_completed"});
}

TEST(StartUp, DevelopmentBuildTurnsTheDevelopmentKeysOn) {
    for (const bool dev : {false, true}) {
        SCOPED_TRACE(dev ? "--dev" : "release");
        PlatformServices services = memoryServices(dev);
        FlowScene s(services);
        s.startGame();
        // isRealGame is the inverse of the build switch: memoryServices(true) must give false here
        // and in the level control.
        EXPECT_EQ(s.mc->isRealGame, !dev);
        EXPECT_EQ(s.control->isRealGame, !dev) << "copied at game start";
        // The other switches are constants of the build whatever the scene held.
        EXPECT_TRUE(s.mc->isInternetSend);
        EXPECT_TRUE(s.mc->isPrefs_NotDelete);
        EXPECT_TRUE(s.mc->isAdsControl);
        EXPECT_TRUE(s.mc->isRateUs);
    }
}

TEST(StartUp, LoadingScreenStaysUntilATenthOfASecondAfterTheGameStart) {
    PlatformServices services = memoryServices();
    FlowScene s(services);
    // The phase goes from "starting" through "built" to "playing", and the checks below catch each
    // one by stopping the clock between the steps.
    EXPECT_EQ(s.control->phaseName(), "starting");
    // The start-up ran at 0.1 s and built the level, but the game start is still to come.
    s.world.advance(0.15);
    EXPECT_TRUE(s.loadingShown());
    EXPECT_EQ(s.control->phaseName(), "built");
    s.world.advance(0.22); // 0.37: the game started at about 0.3, the screen goes 0.1 s later
    EXPECT_TRUE(s.loadingShown());
    // 0.47 s in total, past the hide that was due at about 0.4 s.
    s.world.advance(0.1);
    EXPECT_FALSE(s.loadingShown());
    EXPECT_EQ(s.control->phaseName(), "playing");
}

TEST(StartUp, ShowingTheLoadingScreenDoesNotCancelAPendingHide) {
    PlatformServices services = memoryServices();
    FlowScene s(services);
    s.startGame();
    // Asking to hide does not take the screen away at once but starts a wait of a tenth of a
    // second.
    s.mc->showLoading(false);
    s.world.advance(0.05);
    // Comes in the middle of that wait. The screen is shown, yet the hide stays due.
    s.mc->showLoading(true);
    EXPECT_TRUE(s.loadingShown());
    // 0.15 s after the hide was asked for, so it has run in spite of the later call to show.
    s.world.advance(0.1);
    EXPECT_FALSE(s.loadingShown());
}

TEST(StartUp, InternetCheck) {
    struct Case {
        const char* name;
        int remoteSwitch;
        bool online;
        bool screenShown;
        bool logged;
    };
    // The screen and the log line need both conditions, the switch on and the device offline. With
    // the switch off, being offline goes unnoticed.
    const Case cases[] = {
        {"switch off, offline", 0, false, false, false},
        {"switch on, online", 1, true, false, false},
        {"switch on, offline", 1, false, true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FixedDeviceFacts device;
        device.online = c.online;
        PlatformServices services = memoryServices();
        // Stored before the scene is made, so that the start-up loads this switch and not the
        // default.
        storeAds(*services.store, c.remoteSwitch);
        ScopedLogCapture log;
        FlowScene s(services);
        // Still in time for the check: building the scene does not run the start-up, which waits
        // for 0.1 s of game time.
        s.world.setDeviceFacts(&device);
        s.world.advance(0.15); // start-up done, the game not yet started
        EXPECT_EQ(s.mc->internetUI->activeSelf(), c.screenShown);
        EXPECT_EQ(log.contains("Error. Check internet connection!"), c.logged);
        ASSERT_NE(s.level(), nullptr);
        // At this point the level plays early just in the case where the check was made and
        // passed. With the switch off it waits for the game start, and offline the failed check
        // holds it back.
        EXPECT_EQ(s.level()->state().isPlay, c.remoteSwitch == 1 && c.online);
        // Offline, nothing is sent and nothing is kept.
        EXPECT_EQ(s.firstSender->sentRecords().empty(), !c.online);
        // The game start plays the level anyway; the screen stays over it.
        s.world.advance(0.3);
        EXPECT_TRUE(s.level()->state().isPlay);
        EXPECT_EQ(s.mc->internetUI->activeSelf(), c.screenShown);
    }
}

TEST(StartUp, RemoteSettingsReply) {
    struct Case {
        const char* name;
        const char* reply;
        std::vector<std::string> lines; // the log lines from the handler
        bool replaced;
    };
    // The settings in force have number 10. A reply with 10 is read and logged but dropped, one
    // with 11 takes over, and an empty one ends after the first log line. Of the numbered lines, 1
    // shows the reply, 2 the settings before and 3 the settings after, which is why 2 and 3 differ
    // only in the last case.
    const Case cases[] = {
        {"empty reply", "", {"işte sonuç "}, false},
        {"same setting number",
         R"({"settingNumber":10,"reklamKacSaniyedeBirCiksin":30})",
         {R"(işte sonuç {"settingNumber":10,"reklamKacSaniyedeBirCiksin":30})", "Ayar Numarısı 1: 10 , 0 , 0",
          "Ayar Numarısı 2: 10 , 100 , 1", "Ayar Numarısı 3: 10 , 100 , 1"},
         false},
        {"higher setting number",
         R"({"settingNumber":11,"isRewardedVideo":1})",
         {R"(işte sonuç {"settingNumber":11,"isRewardedVideo":1})", "Ayar Numarısı 1: 11 , 0 , 0",
          "Ayar Numarısı 2: 10 , 100 , 1", "Ayar Numarısı : Ayar numarası büyük, değiştirilecek",
          "Ayar Numarısı 3: 11 , 0 , 0"},
         true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        PlatformServices services = memoryServices();
        FlowScene s(services);
        s.startGame();
        const std::string storedBefore = s.store().getString(KvPrefs::gameStrAdsKey);
        // A copy, because the handler may replace the record inside prefs.
        const GameJsonAds before = s.prefs->gameJsonAds;
        // Opened after the start, so the list compared below holds the handler's lines alone.
        ScopedLogCapture log;
        s.mc->applyRemoteSettings(c.reply);
        // Comparing whole lists also rules out extra lines, such as the "değiştirilecek" line for
        // a reply with an equal number.
        EXPECT_EQ(log.lines(), c.lines);
        if (c.replaced) {
            // Every member is the reply's, the omitted ones 0, and the record is stored at once.
            GameJsonAds expected;
            expected.settingNumber = 11;
            expected.isRewardedVideo = 1;
            EXPECT_EQ(s.prefs->gameJsonAds, expected);
            EXPECT_EQ(s.store().getString(KvPrefs::gameStrAdsKey), expected.toText());
        } else {
            // Both the record in memory and the stored text must be untouched; a check of one
            // would miss a write to the other.
            EXPECT_EQ(s.prefs->gameJsonAds, before);
            EXPECT_EQ(s.store().getString(KvPrefs::gameStrAdsKey), storedBefore);
        }
    }
}

TEST(StartUp, RemoteSettingsReplyIsLoggedAsOneBoundedEscapedLine) {
    // A reply is the server's (or anything on the way's) bytes: the log takes one line of it, with
    // what a terminal would obey escaped, and at most its first 200 bytes.
    const std::string padded = R"({"settingNumber":10,"pad":")" + std::string(10000, 'p') + R"("})";
    // 27 bytes of opening, 10000 of padding and 2 to close make 10029, the size the log line has
    // to name although it shows 200.
    struct Case {
        const char* name;
        std::string reply;
        std::string line;
    };
    // A backslash in the reply is doubled, so an escape written by the log cannot be confused with
    // the same characters sent by the server. In the last case the two bytes of ü sit at positions
    // 199 and 200; a cut at 200 would split them, so the text ends after 199 bytes, while the size
    // given is still the full 199 + 2 + 50 = 251.
    const Case cases[] = {
        {"line breaks and a terminal command", "{\"settingNumber\":10,\n\"x\":\"\x1b[2J\\\"}\r\n",
         R"(işte sonuç {"settingNumber":10,\n"x":"\x1b[2J\\"}\r\n)"},
        {"bytes that are not UTF-8, and UTF-8 kept", "{\"a\":\"\xff\xc3\xbc\"}",
         R"(işte sonuç {"a":"\xffü"})"},
        {"long", padded,
         "işte sonuç " + padded.substr(0, 200) + "... (" + std::to_string(padded.size()) + " bytes)"},
        {"cut between characters", std::string(199, 'a') + "\xc3\xbc" + std::string(50, 'a'),
         "işte sonuç " + std::string(199, 'a') + "... (251 bytes)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        PlatformServices services = memoryServices();
        FlowScene s(services);
        s.startGame();
        ScopedLogCapture log;
        s.mc->applyRemoteSettings(c.reply);
        ASSERT_FALSE(log.lines().empty());
        // Just the first line is compared, as a reply that can be read as settings logs its
        // numbers after it.
        EXPECT_EQ(log.lines()[0], c.line);
    }
}

TEST(StartUp, ReplyThatIsNotASettingsRecordChangesNothing) {
    PlatformServices services = memoryServices();
    FlowScene s(services);
    s.startGame();
    const GameJsonAds before = s.prefs->gameJsonAds;
    ScopedLogCapture log;
    s.mc->applyRemoteSettings("<html>502</html>");
    // That line reports the number read from a reply, so its absence shows that the handler
    // stopped before comparing numbers.
    EXPECT_FALSE(log.contains("Ayar Numarısı 1: "));
    EXPECT_EQ(s.prefs->gameJsonAds, before);
}

} // namespace
} // namespace sk::test
