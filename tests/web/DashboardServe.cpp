// The dashboard's page as the server builds it, with a fixed summary at /api/summary for the token
// given: what the dashboard's browser test loads. Prints "port N" once it listens on 127.0.0.1.
//   dashboard_serve SUMMARY.json TOKEN
#include "server/DashboardPage.h"

#include <httplib.h>

#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: dashboard_serve SUMMARY.json TOKEN\n");
        return 2;
    }
    std::ifstream in(argv[1], std::ios::binary);
    std::stringstream summary;
    summary << in.rdbuf();
    if (!in) {
        std::fprintf(stderr, "dashboard_serve: cannot read %s\n", argv[1]);
        return 2;
    }
    const std::string text = summary.str();
    const std::string expected = std::string("Bearer ") + argv[2];

    httplib::Server http;
    sk::server::DashboardPage::route(http);
    http.Get("/api/summary", [&](const httplib::Request& req, httplib::Response& res) {
        const std::string by = req.get_param_value("by");
        if (req.get_header_value("Authorization") != expected) {
            res.status = 401;
            res.set_content("token refused\n", "text/plain");
        } else if (by != "day" && by != "hour") {
            res.status = 400;
            res.set_content("by=day or by=hour\n", "text/plain");
        } else {
            res.set_content(text, "application/json");
        }
    });
    const int port = http.bind_to_any_port("127.0.0.1");
    if (port <= 0) {
        std::fprintf(stderr, "dashboard_serve: cannot listen on 127.0.0.1\n");
        return 1;
    }
    std::printf("port %d\n", port);
    std::fflush(stdout);
    return http.listen_after_bind() ? 0 : 1;
}
