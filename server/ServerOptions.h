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
    // Page origins whose posts are taken besides the server's own (repeatable --allow-origin).
    std::vector<std::string> allowOrigins;
    // How long a request's headers and then its body may take to arrive.
    int headerDeadlineMs = 10000;
    int bodyDeadlineMs = 20000;

    // False, with `error` set, for an unknown option, a missing value or a value out of range.
    static bool parse(const std::vector<std::string>& args, ServerOptions& options, std::string& error);
    static const char* usage();

    // The server's own data folder: $XDG_DATA_HOME/stallkeeper-server when that is an absolute path,
    // else ~/.local/share/stallkeeper-server. Empty when no home folder can be found.
    static std::string dataFolder();
    // The records file when --db is not given: server-records.db in the server's data folder, unless
    // only the earlier default file (in the game's data folder) exists: that one is kept in use, and
    // `note` says where it is and how to move it. `create` makes the data folder when missing.
    static std::string defaultDatabase(bool create, std::string& note);
    // "scheme://host[:port]" with scheme http or https and nothing after.
    static bool validOrigin(const std::string& origin);
    // Adds the origins a settings file lists under "allowedOrigins" (none when the key is absent or
    // the file unreadable: the form values' check speaks for those). False, with `error` set, when the
    // key holds anything but a list of origins.
    static bool settingsOrigins(const std::string& path, std::vector<std::string>& origins,
                                std::string& error);
};

} // namespace sk::server
