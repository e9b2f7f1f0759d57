/*
 * Checks the dashboard's pages at two levels: by asking for single paths directly, and by sending
 * a whole HTTP request through the report server. A path outside the dashboard gets no reply at
 * all, while an unknown name below it gets a 404, and both kinds of reply carry the same caching
 * and content policy headers. The page itself is scanned for its links, and each link is asked for
 * in turn.
 */
#include "server/DashboardPage.h"
#include "server/ReportServer.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <regex>
#include <set>
#include <string>

namespace sk::server {
namespace {

// Returns the first header whose name matches exactly, case included. A missing header gives an
// empty string, so comparing it with an expected value fails.
std::string header(const DashboardPage::Reply& reply, const std::string& name) {
    for (const auto& [n, v] : reply.headers)
        if (n == name)
            return v;
    return "";
}

TEST(DashboardPage, AnswersItsPathsOnlyWithTheirTypesAndGuards) {
    struct Case {
        const char* path;
        int status; // 0: not the dashboard's path
        const char* type;
    };
    const Case cases[] = {
        {"/dashboard", 200, "text/html; charset=utf-8"},
        {"/dashboard/", 200, "text/html; charset=utf-8"},
        {"/dashboard/index.html", 200, "text/html; charset=utf-8"},
        {"/dashboard/dashboard.js", 200, "text/javascript; charset=utf-8"},
        {"/dashboard/dashboard.css", 200, "text/css; charset=utf-8"},
        {"/dashboard/uPlot.iife.min.js", 200, "text/javascript; charset=utf-8"},
        {"/dashboard/uPlot.min.css", 200, "text/css; charset=utf-8"},
        {"/dashboard/icon.svg", 200, "image/svg+xml; charset=utf-8"},
        {"/dashboard/nothing.js", 404, "text/plain; charset=utf-8"},
        {"/dashboard/../records.db", 404, "text/plain; charset=utf-8"},
        {"/dashboard/.hidden", 404, "text/plain; charset=utf-8"},
        {"/dashboards", 0, nullptr},
        {"/", 0, nullptr},
        {"/api/summary", 0, nullptr},
    };
    // Without the library some of the 200 rows could not be met, so the test stops here with a
    // hint on how to build it.
    ASSERT_TRUE(DashboardPage::complete()) << "built without the chart library (npm ci in server/dashboard)";
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        const auto reply = DashboardPage::answer(c.path);
        // Leaving the loop early also keeps the null type of these rows from being compared.
        if (c.status == 0) {
            EXPECT_FALSE(reply);
            continue;
        }
        ASSERT_TRUE(reply);
        EXPECT_EQ(reply->status, c.status);
        EXPECT_EQ(reply->contentType, c.type);
        EXPECT_EQ(header(*reply, "Cache-Control"), "no-cache");
        EXPECT_EQ(header(*reply, "Content-Security-Policy"), "default-src 'self'");
        if (c.status == 200) {
            EXPECT_FALSE(reply->body.empty());
        }
    }
}

// Every script and style the page names is one the server answers, and none comes from elsewhere
// (the policy would block it, and the page would draw nothing).
TEST(DashboardPage, ThePageNamesOnlyItsOwnAssets) {
    const auto page = DashboardPage::answer("/dashboard");
    ASSERT_TRUE(page && page->status == 200);
    // The raw string needs its own delimiter because the pattern contains a bracket followed by a
    // quote, which would end a plain one. Only double-quoted values are captured.
    const std::regex link(R"re((?:src|href)="([^"]*)")re");
    std::set<std::string> named;
    for (auto it = std::sregex_iterator(page->body.begin(), page->body.end(), link);
         it != std::sregex_iterator(); ++it)
        named.insert((*it)[1]);
    // The set drops repeated links, so this counts distinct paths: two scripts, two stylesheets
    // and the icon.
    EXPECT_EQ(named.size(), 5u);
    for (const std::string& path : named) {
        SCOPED_TRACE(path);
        // Paths from the root resolve alike whether the page was opened with or without a trailing
        // slash.
        EXPECT_EQ(path.rfind("/dashboard/", 0), 0u);
        const auto asset = DashboardPage::answer(path);
        ASSERT_TRUE(asset);
        EXPECT_EQ(asset->status, 200);
    }
    // A script tag with a src attribute does not match this exact text.
    EXPECT_EQ(page->body.find("<script>"), std::string::npos) << "an inline script, which the policy blocks";
}

// The server answers the dashboard through its routes, even with a web root that might shadow it.
TEST(DashboardPage, TheReportServerServesIt) {
    namespace fs = std::filesystem;
    const fs::path folder = fs::temp_directory_path() / "sk-dashboard-route";
    // The folder name is fixed, so leftovers of an interrupted run are cleared before the database
    // is created.
    fs::remove_all(folder);
    fs::create_directories(folder / "web");
    std::string error;
    auto store = RecordStore::open((folder / "records.db").string(), true, error);
    ASSERT_TRUE(store) << error;
    ReportServer server(*store, FormCheck({"31847", "60592"}), AdSettingsFile((folder / "ad.json").string()),
                        StaticFiles((folder / "web").string()));
    // The request is passed as text, without a socket; the blank line ends its headers.
    const std::string answer = server.answerConnection("GET /dashboard HTTP/1.1\r\nHost: 127.0.0.1\r\n"
                                                       "Connection: close\r\n\r\n");
    EXPECT_EQ(answer.rfind("HTTP/1.1 200", 0), 0u) << answer.substr(0, 200);
    EXPECT_NE(answer.find("Content-Security-Policy: default-src 'self'"), std::string::npos);
    EXPECT_NE(answer.find("dashboard.js"), std::string::npos);
    // The store is released before its folder is deleted, as some platforms refuse to remove a
    // file that is still open.
    store.reset();
    fs::remove_all(folder);
}

} // namespace
} // namespace sk::server
