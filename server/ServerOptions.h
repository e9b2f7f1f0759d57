#pragma once
// The server's command line: serve (the default) or report, with their options.

#include <string>
#include <vector>

namespace sk::server {

struct ServerOptions {
    bool report = false;
    bool help = false;
    std::string host = "127.0.0.1";
    int port = 8765;
    // "" until filled with the defaults below.
    std::string db;
    std::string webRoot;
    std::string adSettings;
    std::string settings;
    int last = 10;

    // False, with `error` set, for an unknown option, a missing value or a value out of range.
    static bool parse(const std::vector<std::string>& args, ServerOptions& options, std::string& error);
    static const char* usage();
};

} // namespace sk::server
