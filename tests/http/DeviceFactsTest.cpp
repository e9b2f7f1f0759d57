/*
 * Checks how locale text becomes a language name, which environment variable supplies it, how an
 * override beats the real network state, and which links may be opened. The static functions are
 * run through tables; the other tests build a NativeDeviceFacts with false, which logs links
 * instead of opening them. The expected platform is Linux, so the tests are tied to that system.
 */
#include "engine/backends/native/NativeDeviceFacts.h"
#include "engine/core/ScopedLogCapture.h"
#include "engine/services/LanguageName.h"

#include <gtest/gtest.h>

namespace sk {
namespace {

TEST(LanguageName, NamesTheLanguageOfALocaleOrTag) {
    struct Case {
        const char* tag;
        const char* name;
    };
    // Only the first part counts, whether a hyphen or an underscore follows: pt-BR gives
    // Portuguese, and FR shows that case is ignored. C and POSIX name no language and count as
    // English, while an unknown or empty tag gives Unknown.
    const Case cases[] = {
        {"en_US.UTF-8", "English"},
        {"tr_TR.UTF-8", "Turkish"},
        {"de_DE@euro", "German"},
        {"pt-BR", "Portuguese"},
        {"zh-Hant-TW", "Chinese"},
        {"FR", "French"},
        {"nb_NO", "Norwegian"},
        {"C", "English"},
        {"C.UTF-8", "English"},
        {"POSIX", "English"},
        {"", "Unknown"},
        {"xx_YY", "Unknown"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(LanguageName::fromTag(c.tag), c.name) << c.tag;
}

TEST(NativeDeviceFacts, TheLocaleComesFromLcAllThenLcMessagesThenLang) {
    // The flag tells an unset variable from one set to empty text. The value is copied, since
    // setenv may invalidate the pointer that getenv returned.
    const auto keep = [](const char* name) {
        const char* v = std::getenv(name);
        return std::pair<std::string, bool>(v ? v : "", v != nullptr);
    };
    const auto all = keep("LC_ALL"), messages = keep("LC_MESSAGES"), lang = keep("LANG");
    setenv("LANG", "tr_TR.UTF-8", 1);
    unsetenv("LC_ALL");
    unsetenv("LC_MESSAGES");
    // One object serves all three checks, so systemLanguage must read the environment at each call
    // and not once in the constructor.
    NativeDeviceFacts facts(false);
    EXPECT_EQ(facts.systemLanguage(), "Turkish");
    setenv("LC_MESSAGES", "de_DE.UTF-8", 1);
    EXPECT_EQ(facts.systemLanguage(), "German");
    setenv("LC_ALL", "fr_FR.UTF-8", 1);
    EXPECT_EQ(facts.systemLanguage(), "French");
    // The environment belongs to the whole process, so values left behind would reach the tests
    // that run later.
    for (const auto& [name, value] :
         {std::pair{"LC_ALL", all}, std::pair{"LC_MESSAGES", messages}, std::pair{"LANG", lang}}) {
        if (value.second)
            setenv(name, value.first.c_str(), 1);
        else
            unsetenv(name);
    }
}

TEST(NativeDeviceFacts, TheNetOverrideWinsOverTheInterfaces) {
    NativeDeviceFacts facts(false);
    // Whether the machine is online is not known here, so the state is noted first and compared
    // again once the override is gone.
    const bool device = facts.isOnline();
    facts.setOnlineOverride(false);
    EXPECT_FALSE(facts.isOnline());
    facts.setOnlineOverride(true);
    EXPECT_TRUE(facts.isOnline());
    facts.setOnlineOverride(std::nullopt);
    EXPECT_EQ(facts.isOnline(), device);
}

TEST(NativeDeviceFacts, DescribesTheMachine) {
    NativeDeviceFacts facts(false);
    EXPECT_EQ(facts.platform(), "Linux");
    EXPECT_EQ(facts.deviceType(), "Desktop");
    EXPECT_FALSE(facts.deviceName().empty());
    EXPECT_FALSE(facts.deviceModel().empty());
    EXPECT_FALSE(facts.shortDate().empty());
    EXPECT_FALSE(facts.longTime().empty());
    // The date is a stable text for the day: read twice, it is the same.
    EXPECT_EQ(facts.shortDate(), facts.shortDate());
}

TEST(DeviceFacts, OpensOnlyHttpsAndStoreLinks) {
    struct Case {
        const char* url;
        bool openable;
    };
    const Case cases[] = {
        {"https://example.org/page?x=1", true},
        {"market://details?id=org.stallkeeper.game", true},
        {"HTTPS://example.org", true},
        {"http://example.org", false},
        {"file:///etc/passwd", false},
        {"javascript:alert(1)", false},
        {"https://", false},
        {"https://example.org/a b", false},
        {"https://example.org/\n--help", false},
        {"--help", false},
        {"", false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(DeviceFacts::isOpenableUrl(c.url), c.openable) << c.url;
    // With the 8 characters of the scheme this makes 2108, and no character in it is forbidden:
    // the length alone refuses it.
    EXPECT_FALSE(DeviceFacts::isOpenableUrl("https://" + std::string(2100, 'a')));
}

TEST(NativeDeviceFacts, WithoutAWindowLinksAreOnlyLogged) {
    ScopedLogCapture log;
    NativeDeviceFacts facts(false);
    // An accepted link counts as opened even though it is only logged. A refused one returns false
    // and its text stays out of the log.
    EXPECT_TRUE(facts.openUrl("market://details?id=org.stallkeeper.game"));
    EXPECT_TRUE(log.contains("Open URL: market://details?id=org.stallkeeper.game"));
    EXPECT_FALSE(facts.openUrl("file:///etc/passwd"));
    EXPECT_FALSE(log.contains("file:///etc/passwd"));
}

} // namespace
} // namespace sk
