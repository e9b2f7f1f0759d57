/*
 * Checks how game settings are put together from a repository file and an optional user copy that
 * overrides it member by member. Each test writes its files into a temporary folder, loads them
 * and looks at the resulting values and at the captured log. A member that is missing or damaged
 * leaves the earlier value standing, and damage is reported in one log line per file. The
 * remaining tests cover replacing the server address at run time and the place where the user's
 * file is looked for.
 */
#include "engine/services/GameSettings.h"
#include "engine/core/ScopedLogCapture.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

namespace sk {
namespace {

// A temporary folder holding a repository settings file and a user's copy.
class GameSettingsTest : public ::testing::Test {
  protected:
    void SetUp() override {
        std::string pattern = (std::filesystem::temp_directory_path() / "sk-settings-XXXXXX").string();
        // mkdtemp replaces the six X in place, so it needs a writable string, and the folder name
        // is known only after the call.
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        folder = pattern;
    }
    void TearDown() override { std::filesystem::remove_all(folder); }

    std::string write(const std::string& name, const std::string& text) {
        const std::string path = folder + "/" + name;
        // The unnamed stream is closed at the end of this statement, so the file is complete
        // before its path is returned. Writing the same name again replaces the content, which the
        // loop over damaged files relies on.
        std::ofstream(path, std::ios::binary) << text;
        return path;
    }

    std::string folder;
    // Captures from before the test body, so a test can require that loading logged nothing.
    ScopedLogCapture log;
};

// The development address ends in a slash on purpose, and webMaxPixelRatio is left out so that its
// default shows.
constexpr const char* repositoryText = R"({
  "serverUrl": "http://127.0.0.1:8765",
  "developmentServerUrl": "http://127.0.0.1:8888/",
  "formValues": ["31847", "60592"],
  "adGameIds": {"android": "a-1", "ios": "i-1"},
  "appId": "org.example.game",
  "version": 3,
  "adFailures": {"initialise": false, "load": true, "show": false}
})";

TEST_F(GameSettingsTest, ReadsTheRepositoryFile) {
    // An empty second path stands for no user copy and is not logged as a missing file.
    const GameSettings s = GameSettings::load(write("repo.json", repositoryText), "");
    EXPECT_EQ(s.serverUrl, "http://127.0.0.1:8765");
    // The closing slash is dropped on reading; otherwise the report address built from it would
    // contain two in a row.
    EXPECT_EQ(s.developmentServerUrl, "http://127.0.0.1:8888");
    EXPECT_EQ(s.formValues[0], "31847");
    EXPECT_EQ(s.formValues[1], "60592");
    EXPECT_EQ(s.androidGameId, "a-1");
    EXPECT_EQ(s.iosGameId, "i-1");
    EXPECT_EQ(s.appId, "org.example.game");
    EXPECT_EQ(s.version, 3);
    EXPECT_TRUE(s.adFailLoad);
    EXPECT_FALSE(s.adFailShow);
    EXPECT_EQ(s.reportBaseUrl(), "http://127.0.0.1:8765/appss/index.php/app/kv_data/");
    // The development address differs in its path as well as in its server.
    EXPECT_EQ(s.reportBaseUrl(true), "http://127.0.0.1:8888/vormelt/index.php/app/kv_data/");
    EXPECT_TRUE(log.lines().empty());
}

TEST_F(GameSettingsTest, TheShippedFileReadsCleanly) {
    const GameSettings s = GameSettings::load(SK_SOURCE_DIR "/config/settings.json", "");
    EXPECT_TRUE(log.lines().empty());
    EXPECT_TRUE(s.formValuesUsable());
    EXPECT_NE(s.reportBaseUrl(), "");
    EXPECT_NE(s.appId, "");
    EXPECT_EQ(s.webMaxPixelRatio, 2);
}

TEST_F(GameSettingsTest, TheUserCopyOverridesMemberByMember) {
    const std::string user =
        write("user.json",
              R"({"serverUrl": "", "adGameIds": {"ios": "i-2"}, "version": 4, "webMaxPixelRatio": 1.5})");
    const GameSettings s = GameSettings::load(write("repo.json", repositoryText), user);
    // An empty server URL turns reporting off.
    EXPECT_EQ(s.serverUrl, "");
    // Without a server there is no base address at all, not a bare path.
    EXPECT_EQ(s.reportBaseUrl(), "");
    EXPECT_EQ(s.iosGameId, "i-2");
    // Objects are merged too: the user's adGameIds names just ios, so the android id of the
    // repository file survives.
    EXPECT_EQ(s.androidGameId, "a-1");
    EXPECT_EQ(s.version, 4);
    EXPECT_EQ(s.webMaxPixelRatio, 1.5);
    EXPECT_EQ(s.appId, "org.example.game");
    EXPECT_TRUE(log.lines().empty());
}

TEST_F(GameSettingsTest, DamageKeepsTheEarlierValuesWithOneLogLinePerFile) {
    struct Case {
        const char* name;
        const char* userText;
        const char* logged;
    };
    // The damaged members are named in the reader's own order, not in that of the file: version
    // comes first in the "wrong kinds" text but third in its log line. 4294967296 is 2 to the
    // power of 32, which would become 0 if it were cut to 32 bits.
    const Case cases[] = {
        {"not JSON", "{\"serverUrl\": ", "is not a JSON object"},
        {"not an object", "[1, 2]", "is not a JSON object"},
        {"empty file", "", "is not a JSON object"},
        {"wrong kinds", R"({"version": "4", "appId": 7, "adFailures": {"show": 1}, "adGameIds": []})",
         "adGameIds, appId, version, adFailures.show"},
        {"version beyond 32 bits", R"({"version": 4294967296})", "version"},
        {"server with a path", R"({"serverUrl": "http://127.0.0.1:8765/appss/"})", "serverUrl"},
        {"server not http", R"({"serverUrl": "file:///etc/passwd"})", "serverUrl"},
        {"form values too short", R"({"formValues": ["1234", "60592"]})", "formValues"},
        {"form values equal", R"({"formValues": ["60592", "60592"]})", "formValues"},
        {"form values not texts", R"({"formValues": [31847, 60592]})", "formValues"},
        {"pixel ratio a text", R"({"webMaxPixelRatio": "2"})", "webMaxPixelRatio"},
        {"pixel ratio zero", R"({"webMaxPixelRatio": 0})", "webMaxPixelRatio"},
        {"pixel ratio past any screen", R"({"webMaxPixelRatio": 1e9})", "webMaxPixelRatio"},
    };
    const std::string repository = write("repo.json", repositoryText);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh capture for each case; the fixture's one would add up the lines of all the
        // rounds.
        ScopedLogCapture capture;
        const GameSettings s = GameSettings::load(repository, write("user.json", c.userText));
        EXPECT_EQ(s.serverUrl, "http://127.0.0.1:8765");
        EXPECT_EQ(s.formValues[0], "31847");
        EXPECT_EQ(s.version, 3);
        EXPECT_EQ(s.appId, "org.example.game");
        EXPECT_FALSE(s.adFailShow);
        // The repository text has no such member, so 2 is the built-in default that a bad value
        // leaves in place.
        EXPECT_EQ(s.webMaxPixelRatio, 2);
        // One line even for the case with four damaged members.
        ASSERT_EQ(capture.lines().size(), 1u);
        EXPECT_NE(capture.lines()[0].find(c.logged), std::string::npos) << capture.lines()[0];
    }
}

TEST_F(GameSettingsTest, WithoutARepositoryFileReportingIsOff) {
    const GameSettings s = GameSettings::load(folder + "/missing.json", folder + "/missing-too.json");
    EXPECT_EQ(s.reportBaseUrl(), "");
    EXPECT_FALSE(s.formValuesUsable());
    // Two files are missing, but a single line is logged.
    ASSERT_EQ(log.lines().size(), 1u);
    EXPECT_NE(log.lines()[0].find("reporting off"), std::string::npos);
}

TEST_F(GameSettingsTest, ServerOverrideTakesOnlyASchemeHostAndPort) {
    GameSettings s = GameSettings::load(write("repo.json", repositoryText), "");
    std::string error;
    EXPECT_TRUE(s.overrideServer("https://reports.example.org:8443/", error));
    EXPECT_EQ(s.reportBaseUrl(), "https://reports.example.org:8443/appss/index.php/app/kv_data/");
    // The ports 0 and 65536 lie just outside the valid range, whose ends 1 and 65535 are accepted
    // further down. The others lack a scheme, a host, port digits or a closing bracket, or contain
    // a path, a space or a host that begins with a hyphen.
    for (const char* bad :
         {"127.0.0.1:8765", "http://", "http://host:0", "http://host:65536", "http://host:80/x", "http://a b",
          "http://host:", "http://[::1", "javascript:alert(1)", "http://-host"}) {
        SCOPED_TRACE(bad);
        // Cleared so that a message from the round before cannot satisfy the check.
        error.clear();
        EXPECT_FALSE(s.overrideServer(bad, error));
        EXPECT_NE(error, "");
        // A refused address leaves the last accepted one in force.
        EXPECT_EQ(s.serverUrl, "https://reports.example.org:8443");
    }
    for (const char* good :
         {"http://127.0.0.1", "http://[::1]:8765", "http://localhost:1", "http://a.b-c.d:65535"})
        EXPECT_TRUE(GameSettings::isServerUrl(good)) << good;
    // Empty text is valid here and turns reporting off, as it does in a file.
    EXPECT_TRUE(s.overrideServer("", error));
    EXPECT_EQ(s.reportBaseUrl(), "");
}

TEST_F(GameSettingsTest, TheUserFileFollowsXdgConfigHome) {
    const char* old = std::getenv("XDG_CONFIG_HOME");
    // Copied at once, because the text getenv points to may change with the setenv calls below.
    const std::string saved = old ? old : "";
    setenv("XDG_CONFIG_HOME", "/tmp/cfg", 1);
    EXPECT_EQ(GameSettings::userFile(), "/tmp/cfg/stallkeeper/settings.json");
    // A relative value is not a place to look in.
    setenv("XDG_CONFIG_HOME", "cfg", 1);
    // Searching from position 0 can match only at the very start, so this demands an absolute
    // path.
    EXPECT_NE(GameSettings::userFile().rfind("/", 0), std::string::npos);
    EXPECT_EQ(GameSettings::userFile().find("cfg/stallkeeper"), std::string::npos);
    // Puts the variable back for later tests in the same process. Unset and empty are kept apart,
    // which is why the pointer is tested and not the copy.
    if (old)
        setenv("XDG_CONFIG_HOME", saved.c_str(), 1);
    else
        unsetenv("XDG_CONFIG_HOME");
}

} // namespace
} // namespace sk
