// Records posted to a real local server: the form's exact shape, the switches that drop a record, the
// listeners' view of success and failure, and replies that must not outlive their sender.

#include "ReportingScene.h"

#include "common/KvFunc.h"
#include "engine/core/SceneNode.h"
#include "engine/core/ScopedLogCapture.h"
#include "engine/services/FixedDeviceFacts.h"
#include "engine/services/MemoryPrefStore.h"
#include "flow/MainControl.h"
#include "services/KVInternetSend.h"
#include "services/KvPrefs.h"

#include <gtest/gtest.h>

namespace sk::test {
namespace {

using Fields = std::vector<FormBody::Field>;

// Builds the whole expected form in posting order, so a test can compare it with one EXPECT_EQ
// that also catches a moved, missing or doubled field. With no `own` pairs it has 1 + 9 * 2 + 2 =
// 21 fields; each own pair adds two more, placed right after the table.
Fields standardFields(const KvPrefs& prefs, const std::string& table, Fields own = {}) {
    const GameJson& p = prefs.gameJson;
    Fields f{{"tb", table}};
    for (const auto& [name, value] : own) {
        f.emplace_back("names[]", name);
        f.emplace_back("values[]", value);
    }
    // The literals hold only for the fixed device facts of ReportingServices. The platform, the
    // local id and the first version are taken from the running game, because they need not be the
    // same for each run or build.
    const Fields standard{
        {"vl_platform", KvFunc::platform_String()},
        {"vl_user_local_id", p.userLocalID},
        {"vl_versiyon", "1"},
        {"vl_user_device_date", "12/24/2026 10:00:00 AM"},
        {"vl_versiyon_ilk", std::to_string(p.firstVersion)},
        {"vl_user_other", "Device Name:test-device;Device Type:Desktop;Device Model:Test Model;"},
        {"vl_acilis_sayisi", "1"},
        {"vl_acilis_gun_sayisi", "1"},
        {"vl_language", "English"},
    };
    for (const auto& [name, value] : standard) {
        f.emplace_back("names[]", name);
        f.emplace_back("values[]", value);
    }
    // The two agreed values close the form and share one field name, so their order is part of
    // what the comparison checks.
    f.emplace_back("kv[]", "31847");
    f.emplace_back("kv[]", "60592");
    return f;
}

// The server is declared first and so destroyed last, after the services that post to it. A scene
// made in a test body goes before both.
struct Reporting : ::testing::Test {
    RecordingServer server;
    std::optional<ReportingServices> services;
    ScopedLogCapture log;

    void SetUp() override {
        // The URL contains the port, which is 0 until the server has one. The services are
        // therefore built only after start(), which is why they sit in an optional. A failed
        // assertion here also keeps the test body from running.
        ASSERT_TRUE(server.start());
        services.emplace(server.url());
    }
    // True when at least one captured line starts with `head`: rfind with position 0 can match
    // only at the start of a line.
    bool logged(std::string_view head) const {
        for (const auto& l : log.lines())
            if (l.rfind(head, 0) == 0)
                return true;
        return false;
    }
};

TEST_F(Reporting, StartUpRecordCarriesTheTableTheNineStandardPairsAndTheAgreedValues) {
    ReportingScene scene(services->services);
    // The post runs beside the world, so the request list and the log are complete only after
    // settle().
    ASSERT_TRUE(scene.settle());
    const auto requests = server.requests();
    // Exactly one request also proves that start-up does not post twice, and it guards the index
    // below.
    ASSERT_EQ(requests.size(), 1u);
    const auto& r = requests[0];
    EXPECT_EQ(r.path, "/appss/index.php/app/kv_data/add/");
    EXPECT_EQ(r.contentType, "application/x-www-form-urlencoded");
    EXPECT_EQ(r.fields, standardFields(*scene.prefs, "pellinor_app_opening"));
    const std::string url = server.url() + "/appss/index.php/app/kv_data/add/";
    EXPECT_TRUE(log.contains("url : " + url + " - pellinor_app_opening"));
    EXPECT_TRUE(log.contains(url));
    EXPECT_TRUE(log.contains("Form upload complete! : pellinor_app_opening , ok"));
}

TEST_F(Reporting, AddValueFormsKeepOrderTextAndEncoding) {
    ReportingScene scene(services->services);
    ASSERT_TRUE(scene.settle());
    KVInternetSend& s = *scene.sender;
    s.newSendSetting(Enum_TableName::pellinor_game_playing);
    s.addValue("yes", true);
    s.addValue("no", false);
    // The explicit types pick the overload. A bare string literal would turn into a bool before a
    // std::string if no overload takes a const char*.
    s.addValue("minus", int32_t(-5));
    // Text that would break a form that was not encoded field by field, and UTF-8 beyond ASCII.
    s.addValue("info", std::string("a&b=c+d [1] %20 Çalışma"));
    s.sendToServer();
    // A second record started at once keeps nothing of the first.
    s.newSendSetting(Enum_TableName::pellinor_rate_us);
    s.addValue("star_count", int32_t(3));
    s.sendToServer();
    ASSERT_TRUE(scene.settle());

    const auto requests = server.requests();
    // The opening record sent by start-up is counted too: 1 + 2 = 3.
    ASSERT_EQ(requests.size(), 3u);
    // Both posts are in flight at once and may arrive in either order: find each by its table.
    const auto byTable = [&](const std::string& table) -> Fields {
        // The emptiness test comes first because front() on an empty vector is undefined.
        for (const auto& r : requests)
            if (!r.fields.empty() && r.fields.front() == FormBody::Field{"tb", table})
                return r.fields;
        // An empty list never equals an expected form of at least 21 fields, so a record that did
        // not arrive fails the comparison instead of stopping the test.
        return {};
    };
    EXPECT_EQ(
        byTable("pellinor_game_playing"),
        standardFields(*scene.prefs, "pellinor_game_playing",
                       {{"yes", "1"}, {"no", "0"}, {"minus", "-5"}, {"info", "a&b=c+d [1] %20 Çalışma"}}));
    EXPECT_EQ(byTable("pellinor_rate_us"),
              standardFields(*scene.prefs, "pellinor_rate_us", {{"star_count", "3"}}));
}

// Each round builds its own services and scene, so a switch turned off in one round does not reach
// the next. The fixture's server is shared, so counts are compared with a figure taken earlier in
// the same round.
TEST_F(Reporting, DroppedRecordsPostNothingLogNothingAndCallNoListener) {
    enum class Off { Offline, SwitchedOff, NoServer };
    for (const Off off : {Off::Offline, Off::SwitchedOff, Off::NoServer}) {
        SCOPED_TRACE(int(off));
        ReportingServices s(off == Off::NoServer ? "" : server.url());
        // Requests pile up over the rounds: Offline goes from 0 to 0, SwitchedOff from 0 to 1, and
        // NoServer starts and ends at 1.
        const size_t atLaunch = server.requests().size();
        // Start-up is held back so that the device can go offline before the opening record is
        // due.
        ReportingScene scene(s.services, /*start=*/false);
        if (off == Off::Offline)
            s.device().online = false;
        scene.startUp();
        scene.settle();
        // Only the switch turned off after start-up lets the opening record through.
        EXPECT_EQ(server.requests().size(), atLaunch + (off == Off::SwitchedOff ? 1 : 0));
        if (off == Off::SwitchedOff)
            scene.mc->isInternetSend = false;

        // Capturing starts after start-up has settled, so an empty log speaks for the dropped
        // record alone.
        ScopedLogCapture caseLog;
        const size_t before = server.requests().size();
        int heard = 0;
        scene.sender->addEvent_delegate_getToServerData([&](const std::string&) { ++heard; });
        scene.sender->newSendSetting(Enum_TableName::pellinor_game_playing);
        scene.sender->addValue("extra_type", int32_t(11));
        scene.sender->sendToServer();
        scene.settle();
        EXPECT_EQ(server.requests().size(), before);
        EXPECT_EQ(heard, 0);
        // The text after << is evaluated only when the check fails, so front() is not called on an
        // empty list.
        EXPECT_TRUE(caseLog.lines().empty()) << caseLog.lines().front();
    }
}

TEST_F(Reporting, FailuresHandTheReplyTextToTheListenersAndLogTheClientError) {
    // Replies are chosen by table, so the opening record still gets the default 200 and "ok".
    server.setReply("pellinor_game_playing", {500, "server fell over"});
    ReportingScene scene(services->services);
    ASSERT_TRUE(scene.settle());
    std::vector<std::string> heard;
    scene.sender->addEvent_delegate_getToServerData([&](const std::string& text) { heard.push_back(text); });
    scene.sender->newSendSetting(Enum_TableName::pellinor_game_playing);
    scene.sender->sendToServer();
    ASSERT_TRUE(scene.settle());
    // Comparing the whole list checks the text and also that the listener ran exactly once.
    ASSERT_EQ(heard, std::vector<std::string>{"server fell over"});
    EXPECT_TRUE(log.contains("Form upload errror!pellinor_game_playing , server fell over"));

    // No server at all: the connection error's text is logged, the listener hears an empty reply, and
    // nothing is retried.
    ReportingServices gone("http://127.0.0.1:1");
    ReportingScene nowhere(gone.services);
    // The opening record fails here as well. Waiting for it before the listener is added leaves
    // just one failure to be heard below.
    ASSERT_TRUE(nowhere.settle());
    heard.clear();
    nowhere.sender->addEvent_delegate_getToServerData(
        [&](const std::string& text) { heard.push_back(text); });
    nowhere.sender->newSendSetting(Enum_TableName::pellinor_game_playing);
    nowhere.sender->sendToServer();
    ASSERT_TRUE(nowhere.settle());
    EXPECT_EQ(heard, std::vector<std::string>{""});
    EXPECT_TRUE(log.contains("Form upload errror!pellinor_game_playing , "));
    // The wording comes from the HTTP client and differs between its builds, so one of three
    // openings is enough.
    EXPECT_TRUE(logged("Failed to connect") || logged("Couldn't connect") || logged("connection"));
}

TEST_F(Reporting, AReplyAfterItsSenderIsGoneReachesNoOne) {
    ReportingScene scene(services->services);
    ASSERT_TRUE(scene.settle());
    int heard = 0;
    scene.sender->addEvent_delegate_getToServerData([&](const std::string&) { ++heard; });
    scene.sender->newSendSetting(Enum_TableName::pellinor_game_playing);
    scene.sender->sendToServer();
    // The sender is destroyed straight after the send, with no settle() between, so its reply is
    // still to be handled.
    scene.world.destroy(scene.sender->node());
    scene.world.advance(0.02);
    // Shows that the sender is really gone before the reply is waited for; with a living sender
    // the checks below would prove nothing.
    ASSERT_FALSE(scene.sender);
    ASSERT_TRUE(scene.settle());
    EXPECT_EQ(server.requests().size(), 2u) << "the record itself was posted";
    EXPECT_EQ(heard, 0);
    EXPECT_FALSE(log.contains("Form upload complete! : pellinor_game_playing"));
}

// The remote settings reply of the opening record, as the server answers it.
struct SettingsReply : Reporting {
    // Reads the saved text, not the live record. Missing or unreadable text gives a default
    // record, whose setting number cannot pass for the 11 expected below.
    GameJsonAds storedAds() const {
        return GameJsonAds::fromText(services->store().getString(KvPrefs::gameStrAdsKey))
            .value_or(GameJsonAds{});
    }
};

TEST_F(SettingsReply, AHigherSettingNumberReplacesTheWholeRecordAndIsStored) {
    server.setReply("pellinor_app_opening", {200, R"({"settingNumber":11,"isRewardedVideo":1})"});
    ReportingScene scene(services->services);
    ASSERT_TRUE(scene.settle());
    GameJsonAds expected;
    expected.settingNumber = 11;
    expected.isRewardedVideo = 1; // every member the reply leaves out is 0, the chance included
    EXPECT_EQ(scene.prefs->gameJsonAds, expected);
    EXPECT_EQ(storedAds(), expected);
    EXPECT_TRUE(log.contains("Ayar Numarısı 1: 11 , 0 , 0"));
    EXPECT_TRUE(log.contains("Ayar Numarısı 2: 10 , 100 , 1"));
    EXPECT_TRUE(log.contains("Ayar Numarısı : Ayar numarası büyük, değiştirilecek"));
    EXPECT_TRUE(log.contains("Ayar Numarısı 3: 11 , 0 , 0"));
}

TEST_F(SettingsReply, RepliesThatChangeNothing) {
    struct Case {
        const char* name;
        std::string reply;
        int status;
        bool logsNumbers; // lines 1 to 3 appear
    };
    // Only 400 characters long, so it is the depth of 200 and not the size that gets it refused.
    const std::string deep = std::string(200, '[') + std::string(200, ']');
    // A well-formed record whose 99 would beat 10, so accepting it would show at once; its length
    // is the only reason to refuse it.
    const std::string big = R"({"settingNumber":99,"pad":")" + std::string(40000, 'x') + R"("})";
    const Case cases[] = {
        {"equal number", R"({"settingNumber":10,"reklamOyunSonuCikmaYuzdesi":5,"isRewardedVideo":1})", 200,
         true},
        {"lower number", R"({"settingNumber":3,"isRewardedVideo":1})", 200, true},
        {"empty", "", 200, false},
        {"not a record", "<html>busy</html>", 200, false},
        {"an array", "[11]", 200, false},
        {"wrong kind", R"({"settingNumber":"11"})", 200, false},
        {"deeply nested", deep, 200, false},
        {"oversized", big, 200, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case gets a server of its own with the reply set before the scene exists, because
        // the opening record goes out during start-up.
        RecordingServer own;
        own.setReply("pellinor_app_opening", {c.status, c.reply});
        ASSERT_TRUE(own.start());
        ReportingServices s(own.url());
        ScopedLogCapture caseLog;
        ReportingScene scene(s.services);
        ASSERT_TRUE(scene.settle());
        const std::string storedBefore = s.store().getString(KvPrefs::gameStrAdsKey);
        GameJsonAds defaults;
        defaults.firstSetting();
        EXPECT_EQ(scene.prefs->gameJsonAds, defaults);
        EXPECT_EQ(s.store().getString(KvPrefs::gameStrAdsKey), storedBefore);
        // Compared with a bool, so a case fails if the line is missing or if it appears unasked.
        // Replies refused before the numbers are compared log none of them.
        EXPECT_EQ(caseLog.contains("Ayar Numarısı 3: 10 , 100 , 1"), c.logsNumbers);
        EXPECT_FALSE(caseLog.contains("Ayar Numarısı : Ayar numarası büyük, değiştirilecek"));
    }
}

} // namespace
} // namespace sk::test
