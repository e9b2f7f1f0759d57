// The stand-in for the maker's server: the start-up record gets the ad settings, every other report
// "ok", and no answer comes before the next pump.

#include "app/headless/SimulatedReportServer.h"

#include <gtest/gtest.h>

#include <vector>

namespace sk {
namespace {

// The callback runs from pump, not from post, so both requests stay in flight until then and are
// answered in the order they were posted. Each answer must also arrive as a success.
TEST(SimulatedReportServer, AnswersOnTheNextPumpTheStartUpRecordWithTheAdSettings) {
    SimulatedReportServer server("{\"isRewardedVideo\":1}");
    std::vector<std::string> replies;
    const auto keep = [&replies](const HttpResult& r) {
        EXPECT_EQ(r.kind, HttpResultKind::success);
        replies.push_back(r.text);
    };
    server.post("http://127.0.0.1:8765/x/", "tb=pellinor_app_opening&names%5B%5D=a", "form", keep);
    // Here tb is a field's value first and a field name second. The body names another table, so
    // it gets the plain answer.
    server.post("http://127.0.0.1:8765/x/", "names%5B%5D=tb&tb=pellinor_game_playing", "form", keep);
    EXPECT_TRUE(replies.empty()) << "never called back inside post";
    EXPECT_EQ(server.inFlight(), 2u);
    server.pump();
    EXPECT_EQ(replies, (std::vector<std::string>{"{\"isRewardedVideo\":1}", "ok"}));
    EXPECT_EQ(server.inFlight(), 0u);

    server.post("u", "tb=pellinor_app_opening", "form", keep);
    // Cancelling drops the waiting request, so the next pump has nothing to deliver and the count
    // stays at the two replies from above.
    server.cancelAll();
    server.pump();
    EXPECT_EQ(replies.size(), 2u) << "a cancelled request is never answered";
}

TEST(SimulatedReportServer, ATableIsNamedOnlyByAWholeTbField) {
    struct Case {
        const char* body;
        bool names;
    };
    // The match must fill a whole field between ampersands or the body's ends: a longer table
    // name, a longer field name and the same text inside another field's value all fail.
    for (const Case& c :
         {Case{"tb=pellinor_app_opening", true}, Case{"a=1&tb=pellinor_app_opening&b=2", true},
          Case{"tb=pellinor_app_opening_x", false}, Case{"xtb=pellinor_app_opening", false},
          Case{"values%5B%5D=tb=pellinor_app_opening", false}, Case{"", false}})
        EXPECT_EQ(SimulatedReportServer::namesTable(c.body, "pellinor_app_opening"), c.names) << c.body;
}

TEST(SimulatedReportServer, ACallbackThatPostsAgainIsAnsweredOnTheFollowingPump) {
    SimulatedReportServer server("{}");
    int answers = 0;
    server.post("u", "tb=a", "form", [&](const HttpResult&) {
        ++answers;
        // Posted while pump is still delivering. If the same pass answered it, the first check
        // would see 2 instead of 1.
        server.post("u", "tb=b", "form", [&](const HttpResult&) { ++answers; });
    });
    server.pump();
    EXPECT_EQ(answers, 1);
    EXPECT_EQ(server.inFlight(), 1u);
    server.pump();
    EXPECT_EQ(answers, 2);
}

} // namespace
} // namespace sk
