#pragma once
// The maker's dashboard page: GET /dashboard and /dashboard/<asset>, answered from the files built
// into the server (server/dashboard/ and the chart library from npm). The page itself asks for the
// token and reads /api/summary; nothing here sees a token.

#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace sk::server {

class DashboardPage {
  public:
    struct Asset {
        std::string_view name; // "index.html" is the page itself
        std::string_view contentType;
        std::string_view body;
    };
    struct Reply {
        int status = 200;
        std::string contentType;
        std::vector<std::pair<std::string, std::string>> headers;
        std::string body;
    };

    // The answer for `path`, or nothing when the path is not the dashboard's.
    static std::optional<Reply> answer(std::string_view path);
    // Whether the chart library was there when the server was built (npm ci in server/dashboard).
    static bool complete();

    // Registers the dashboard's GET routes on an HTTP server with cpp-httplib's shape.
    template <class Server>
    static void route(Server& http) {
        http.Get(R"(/dashboard(/[^/]*)?)", [](const auto& req, auto& res) {
            const std::optional<Reply> reply = answer(req.path);
            res.status = reply ? reply->status : 404;
            if (!reply)
                return;
            for (const auto& [name, value] : reply->headers)
                res.set_header(name, value);
            res.set_content(reply->body, reply->contentType.c_str());
        });
    }

  private:
    static const std::vector<Asset>& assets();
};

} // namespace sk::server
