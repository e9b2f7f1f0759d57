// Who gets the summary: the token in the Authorization header only, compared in full; and a store that
// cannot be reached answers 503. PostgreSQL going away and coming back under a running server.

#include "server/SummaryApi.h"
#include "engine/services/FormBody.h"
#include "server/ReportServer.h"
#include "tests/server/ServerProcess.h"
#include "tests/server/TempPostgres.h"

#include <gtest/gtest.h>
#include <httplib.h>
#include <nlohmann/json.hpp>

#include <filesystem>
#include <thread>

namespace sk::server {
namespace {

namespace fs = std::filesystem;

// Fixture for the tests that need a store but no database server. gtest makes a new object for
// each test, so each one starts with a fresh store holding exactly the record added in SetUp.
class SummaryAccess : public ::testing::Test {
  protected:
    void SetUp() override {
        std::string error;
        store = RecordStore::open(":memory:", true, error);
        // A fatal failure in SetUp keeps gtest from running the test body, so the tests may
        // dereference store without checking it.
        ASSERT_TRUE(store) << error;
        ASSERT_TRUE(store->add("pellinor_app_opening", "live",
                               {{"vl_user_local_id", "u"}, {"vl_acilis_sayisi", "1"}}, "2027-01-02 10:00:00",
                               error));
    }
    std::unique_ptr<RecordStore> store;
};

TEST_F(SummaryAccess, OnlyTheRightTokenInTheHeaderOpensIt) {
    const std::string token = "s3cret-token-of-some-length";
    struct Case {
        const char* name;
        const char* method;
        std::string query;
        SummaryApi::Headers headers;
        int status;
    };
    // Shared by the cases that must fail for another reason than the token: a 400 or 405 beside
    // this header comes from the query or the method.
    const SummaryApi::Headers right{{"Authorization", "Bearer " + token}};
    // No header at all is 401; a header that does not match is 403, whether the token is empty,
    // shorter, longer or under another scheme. A token in the query is 400 even when the header is
    // right as well.
    const Case cases[] = {
        {"no token", "GET", "", {}, 401},
        {"an empty bearer", "GET", "", {{"Authorization", "Bearer "}}, 403},
        {"a wrong token", "GET", "", {{"Authorization", "Bearer nope"}}, 403},
        {"the token cut short", "GET", "", {{"Authorization", "Bearer " + token.substr(0, 10)}}, 403},
        {"the token and more", "GET", "", {{"Authorization", "Bearer " + token + "x"}}, 403},
        {"another scheme", "GET", "", {{"Authorization", "Basic " + token}}, 403},
        {"the token in the address", "GET", "token=" + token, {}, 400},
        {"the token in the address too", "GET", "by=day&access_token=" + token, right, 400},
        {"the right token", "GET", "", right, 200},
        {"any case of the header's name", "GET", "", {{"authorization", "bearer " + token}}, 200},
        {"by hour", "GET", "by=hour", right, 200},
        {"by something else", "GET", "by=week", right, 400},
        {"by twice", "GET", "by=day&by=hour", right, 400},
        {"another parameter", "GET", "x=1", right, 400},
        {"a post", "POST", "", right, 405},
    };
    // One instance answers the whole table, so the right token must still open it after the eight
    // refusals listed before it.
    const SummaryApi api(*store, token);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto reply = api.answer(c.method, SummaryApi::path, c.query, c.headers);
        EXPECT_EQ(reply.status, c.status) << reply.body;
        if (c.status == 200) {
            const auto json = nlohmann::json::parse(reply.body);
            // The single record from SetUp, with its count of 1, is expected back as one new
            // opening.
            EXPECT_EQ(json["openings"][0]["new"], 1);
        } else {
            // The status alone is not enough: a refusal must not carry the summary's data in its
            // body either.
            EXPECT_EQ(reply.body.find("openings"), std::string::npos);
        }
    }
    // Without a token set the API is not there at all, whatever is sent.
    const SummaryApi off(*store, "");
    EXPECT_FALSE(off.enabled());
    // An empty bearer equals the unset token character for character, so this is the header for
    // which a plain comparison would say yes.
    EXPECT_EQ(off.answer("GET", SummaryApi::path, "", {{"Authorization", "Bearer "}}).status, 404);
}

TEST(SummaryToken, ComparesWholeTokens) {
    struct Case {
        const char* given;
        const char* expected;
        bool same;
    };
    // A prefix must fail in both directions ("ab" and "abcd" against "abc"), and two empty strings
    // count as different, so an unset token matches nothing.
    const Case cases[] = {
        {"abc", "abc", true},   {"abd", "abc", false}, {"ab", "abc", false},
        {"abcd", "abc", false}, {"", "", false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(SummaryApi::sameToken(c.given, c.expected), c.same) << c.given << " / " << c.expected;
}

TEST_F(SummaryAccess, TheServerAnswersTheApiWhenATokenIsSet) {
    // Runs a whole server for one request and returns its status and content type.
    const auto serveOnce = [&](bool withToken, const httplib::Headers& headers) {
        ReportServer server(*store, FormCheck({"31847", "60592"}),
                            AdSettingsFile(SK_SOURCE_DIR "/server/ad-settings.json"), StaticFiles(""));
        if (withToken)
            server.enableSummary("tok");
        // Port 0 lets the system choose; bind returns the port really taken, which the client
        // needs.
        const int port = server.bind("127.0.0.1", 0);
        std::thread thread([&] { server.serve(); });
        // serve() runs on the other thread, so the request and stop() wait until the server
        // reports that it is running.
        while (!server.isRunning())
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        httplib::Client client("127.0.0.1", port);
        const auto res = client.Get("/api/summary?by=hour", headers);
        // stop() has to come before join(), which waits for serve() to return. The thread uses
        // server by reference, so it must be joined before the lambda's locals are destroyed.
        server.stop();
        thread.join();
        // A request without any response becomes status 0, which equals none of the expected
        // codes.
        return res ? std::make_pair(res->status, res->get_header_value("Content-Type"))
                   : std::make_pair(0, std::string());
    };
    EXPECT_EQ(serveOnce(true, {{"Authorization", "Bearer tok"}}),
              std::make_pair(200, std::string("application/json")));
    EXPECT_EQ(serveOnce(true, {}).first, 401);
    // The same header that got 200 above: without enableSummary it finds nothing.
    EXPECT_EQ(serveOnce(false, {{"Authorization", "Bearer tok"}}).first, 404);
}

std::string post() {
    FormBody form;
    form.add("tb", "pellinor_rate_us").add("names[]", "star_count").add("values[]", "4");
    // The same two values, in the same order, that the test above gives to FormCheck.
    form.add("kv[]", "31847").add("kv[]", "60592");
    return form.encoded();
}

size_t occurrences(const std::string& text, const std::string& part) {
    size_t count = 0;
    // The search resumes one character after each hit, so overlapping matches count too: "aa"
    // occurs twice in "aaa".
    for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1))
        ++count;
    return count;
}

TEST(PostgresOutage, PostsGet503WhileTheDatabaseIsAwayAndAreStoredAgainOnceItIsBack) {
    if (test::TempPostgres::binaries().empty())
        GTEST_SKIP() << "PostgreSQL is not installed (scripts/setup installs it): case not run";
    test::TempPostgres cluster;
    ASSERT_TRUE(cluster.ok()) << cluster.why();
    const std::string database = cluster.createDatabase();
    // mkdtemp replaces the X's in place, so it needs a writable buffer, and the name is final only
    // after the call.
    std::string pattern = (fs::temp_directory_path() / "sk-outage-XXXXXX").string();
    ASSERT_NE(mkdtemp(pattern.data()), nullptr);
    const std::string folder = pattern;
    // The token is set here so that the summary request during the outage reaches the store
    // instead of ending in 404.
    test::ServerProcess server(SK_SERVER_BINARY, {"--port", "0", "--db", cluster.url(database)},
                               folder + "/server.log", {std::string(SummaryApi::tokenSetting) + "=tok"});
    ASSERT_GT(server.port(), 0) << server.log();
    httplib::Client client("127.0.0.1", server.port());
    // Sends the same form each time; 0 means no answer, so a dropped connection is not taken for a
    // 503.
    const auto status = [&] {
        const auto res = client.Post(ReportServer::livePath, post(), "application/x-www-form-urlencoded");
        return res ? res->status : 0;
    };
    ASSERT_EQ(status(), 200);

    ASSERT_TRUE(cluster.stop());
    // Several posts in a row give the log check below something to catch: a line per post would
    // count 8, not 1.
    for (int i = 0; i < 8; ++i)
        EXPECT_EQ(status(), 503) << i;
    const auto summary = client.Get("/api/summary", {{"Authorization", "Bearer tok"}});
    ASSERT_TRUE(summary);
    EXPECT_EQ(summary->status, 503);
    // The outage is said once, not once per post.
    EXPECT_EQ(occurrences(server.log(), "is unreachable"), 1u) << server.log();

    // The cluster comes back on the same port with the same data, so the address the server was
    // started with still holds.
    ASSERT_TRUE(cluster.start());
    int answer = 0;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(15);
    // Stops at the first 200, so just one post is accepted after the return; the row count below
    // depends on that.
    while ((answer = status()) != 200 && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    EXPECT_EQ(answer, 200);
    EXPECT_EQ(occurrences(server.log(), "reachable again"), 1u) << server.log();
    std::string out;
    ASSERT_TRUE(cluster.sql(database, "SELECT count(*) FROM records", out));
    // The first post and the one after the return; none of the refused ones.
    EXPECT_EQ(out, "2\n");
    // The server goes first, as its log lies in the folder being removed.
    server.terminate();
    fs::remove_all(folder);
}

} // namespace
} // namespace sk::server
