/*
 * Answers paths under the dashboard prefix from assets held in memory. answer() gives nothing for
 * a foreign path, a 503 for the page when the chart library is not among the assets, a 404 for an
 * unknown name, and otherwise the asset's type and body.
 */
#include "server/DashboardPage.h"

namespace sk::server {

namespace {

constexpr std::string_view prefix = "/dashboard";
constexpr std::string_view chartLibrary = "uPlot.iife.min.js";

DashboardPage::Reply plain(int status, std::string text) {
    DashboardPage::Reply reply;
    reply.status = status;
    reply.contentType = "text/plain; charset=utf-8";
    reply.body = std::move(text);
    return reply;
}

} // namespace

bool DashboardPage::complete() {
    for (const Asset& a : assets())
        if (a.name == chartLibrary)
            return true;
    return false;
}

std::optional<DashboardPage::Reply> DashboardPage::answer(std::string_view path) {
    // substr cuts the count to what is there, so a path shorter than the prefix simply compares
    // unequal.
    if (path.substr(0, prefix.size()) != prefix)
        return std::nullopt;
    std::string_view rest = path.substr(prefix.size());
    if (!rest.empty() && rest[0] != '/')
        return std::nullopt; // "/dashboards" is another path
    if (!rest.empty())
        rest.remove_prefix(1);
    // Both "/dashboard" and "/dashboard/" leave nothing here and get the page;
    // "/dashboard/uPlot.iife.min.js" leaves the bare file name.
    const std::string_view name = rest.empty() ? std::string_view("index.html") : rest;
    Reply reply;
    // Only the page is held back; other assets are still looked up.
    if (name == "index.html" && !complete()) {
        reply =
            plain(503, "The dashboard was built without its chart library: run npm ci in server/dashboard "
                       "(scripts/setup --web installs npm) and build the server again.\n");
    } else {
        const Asset* found = nullptr;
        for (const Asset& a : assets())
            if (a.name == name)
                found = &a;
        if (found) {
            reply.contentType = std::string(found->contentType);
            reply.body = std::string(found->body);
        } else {
            reply = plain(404, "not found\n");
        }
    }
    // The page and its scripts change with the server: asked again each time; its scripts only from
    // here, so nothing injected into a reply runs.
    reply.headers = {{"Cache-Control", "no-cache"},
                     {"Content-Security-Policy", "default-src 'self'"},
                     {"X-Content-Type-Options", "nosniff"},
                     {"Referrer-Policy", "no-referrer"}};
    // The 503 and 404 replies carry these headers too.
    return reply;
}

} // namespace sk::server
