/*
 * Turns the argument list into a ServerOptions, and works out the defaults that depend on the
 * machine or on a settings file. parse() checks only the form and range of what was typed and
 * leaves the path options empty when they are not given; filling those is a separate step, for
 * which defaultDatabase() supplies the records file. Origins from the command line and from the
 * settings file pass the same validOrigin() check. Failures come back as false with a message in
 * `error`, while values accepted before the failure stay in the output.
 */
#include "server/ServerOptions.h"

#include "engine/backends/native/DataFolder.h"
#include "engine/services/CappedFile.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <cctype>
#include <filesystem>

namespace sk::server {
namespace {

// Accepts plain digits only, so a sign or a space is refused, while leading zeros pass ("0080"
// gives 80). The six-character cap keeps the value at 999999 or less, which std::stoi can hold
// without throwing. `out` changes only on success.
bool number(const std::string& text, int low, int high, int& out) {
    if (text.empty() || text.size() > 6 ||
        !std::all_of(text.begin(), text.end(), [](unsigned char c) { return std::isdigit(c); }))
        return false;
    const int value = std::stoi(text);
    if (value < low || value > high)
        return false;
    out = value;
    return true;
}

} // namespace

// The scheme comparison is case-sensitive, and both the scheme and what follows "://" must be
// non-empty.
bool ServerOptions::validOrigin(const std::string& origin) {
    const std::size_t scheme = origin.find("://");
    if (scheme == std::string::npos || scheme == 0 || origin.size() == scheme + 3)
        return false;
    const std::string name = origin.substr(0, scheme);
    if (name != "http" && name != "https")
        return false;
    // scheme://host[:port], nothing after: an origin has no path.
    const std::string rest = origin.substr(scheme + 3);
    return std::all_of(rest.begin(), rest.end(), [](unsigned char c) {
        return std::isalnum(c) || c == '.' || c == '-' || c == ':' || c == '[' || c == ']';
    });
}

const char* ServerOptions::usage() {
    return "usage: stallkeeper-server [--host ADDR] [--port N] [--db FILE] [--web-root DIR]\n"
           "                          [--ad-settings FILE] [--settings FILE] [--allow-origin ORIGIN]...\n"
           "                          [--header-deadline-ms N] [--body-deadline-ms N]\n"
           "       stallkeeper-server report [--db FILE] [--last N]\n"
           "  --host         address to listen on (default 127.0.0.1)\n"
           "  --port         port, 0 for any free one (default 8765)\n"
           "  --db           the records database: a SQLite file (or sqlite:FILE) or postgresql://...\n"
           "                 (default server-records.db in $XDG_DATA_HOME/stallkeeper-server)\n"
           "  --web-root     folder of the web build, served on the same origin (default: none)\n"
           "  --ad-settings  the ad-settings record handed to each opening (default "
           "server/ad-settings.json)\n"
           "  --settings     the game's settings file with the agreed form values (default "
           "config/settings.json)\n"
           "  --allow-origin a web page origin whose posts are taken (besides the server's own and the\n"
           "                 settings file's allowedOrigins), as scheme://host:port; repeatable\n"
           "  --header-deadline-ms  time for a request's headers to arrive (default 10000)\n"
           "  --body-deadline-ms    time for its body to arrive after them (default 20000)\n"
           "  --last         records the report lists (default 10)\n";
}

std::string ServerOptions::dataFolder() {
    // The game's folder is <data home>/stallkeeper: the server's sits beside it.
    const std::string game = DataFolder::locate();
    if (game.empty())
        return "";
    // Replaces the last path component: /home/u/.local/share/stallkeeper becomes
    // /home/u/.local/share/stallkeeper-server.
    return (std::filesystem::path(game).parent_path() / "stallkeeper-server").string();
}

// The new place wins whenever a file exists there, even if the earlier one exists too. With no
// data folder, or one that cannot be created, the result is a bare file name, relative to the
// working directory.
std::string ServerOptions::defaultDatabase(bool create, std::string& note) {
    namespace fs = std::filesystem;
    note.clear();
    const std::string folder = dataFolder();
    if (folder.empty())
        return "server-records.db";
    const std::string wanted = (fs::path(folder) / "server-records.db").string();
    const std::string game = DataFolder::locate();
    const std::string earlier = (fs::path(game) / "server-records.db").string();
    // The overloads taking an error code report a failed lookup as "not there" instead of
    // throwing.
    std::error_code ec;
    if (!fs::exists(wanted, ec) && fs::is_regular_file(earlier, ec)) {
        // Moving a database that another server may have open could lose what it writes: the operator
        // moves it, with the server stopped.
        note = "stallkeeper-server: the records stay in " + earlier +
               " (the earlier default place); to keep them in " + wanted +
               ", stop the server and move the file there with its -wal and -shm files";
        return earlier;
    }
    std::string error;
    if (create && !DataFolder::create(folder, error))
        return "server-records.db";
    return wanted;
}

// "report" counts only as the first argument; later it is an unknown option. When an option is
// repeated its last value holds, except that --allow-origin adds to the list.
bool ServerOptions::parse(const std::vector<std::string>& args, ServerOptions& options, std::string& error) {
    std::size_t i = 0;
    if (!args.empty() && args[0] == "report") {
        options.report = true;
        i = 1;
    }
    for (; i < args.size(); ++i) {
        const std::string& arg = args[i];
        if (arg == "-h" || arg == "--help") {
            // Parsing goes on after a help flag, so a later bad option still makes the whole call
            // fail.
            options.help = true;
            continue;
        }
        const bool serveOnly = arg == "--host" || arg == "--port" || arg == "--web-root" ||
                               arg == "--ad-settings" || arg == "--settings" || arg == "--allow-origin" ||
                               arg == "--header-deadline-ms" || arg == "--body-deadline-ms";
        const bool known = serveOnly || arg == "--db" || arg == "--last";
        if (!known) {
            error = "unknown option '" + arg + "'";
            return false;
        }
        if ((options.report && serveOnly) || (!options.report && arg == "--last")) {
            error = "'" + arg + "' does not apply here";
            return false;
        }
        if (i + 1 >= args.size()) {
            error = arg + " needs a value";
            return false;
        }
        // The next argument is taken as the value whatever it looks like: "--db --last" sets the
        // database to "--last". Advancing `i` here keeps the loop from reading the value as an
        // option.
        const std::string& value = args[++i];
        if (arg == "--host") {
            options.host = value;
        } else if (arg == "--port") {
            if (!number(value, 0, 65535, options.port)) {
                error = "--port takes 0 to 65535";
                return false;
            }
        } else if (arg == "--last") {
            if (!number(value, 0, 100000, options.last)) {
                error = "--last takes 0 to 100000";
                return false;
            }
        } else if (arg == "--db") {
            options.db = value;
        } else if (arg == "--web-root") {
            options.webRoot = value;
        } else if (arg == "--ad-settings") {
            options.adSettings = value;
        } else if (arg == "--settings") {
            options.settings = value;
        } else if (arg == "--allow-origin") {
            if (!validOrigin(value)) {
                error = "--allow-origin takes an origin such as http://127.0.0.1:8000";
                return false;
            }
            options.allowOrigins.push_back(value);
        } else if (arg == "--header-deadline-ms" || arg == "--body-deadline-ms") {
            // A reference to the chosen field lets both deadlines share one range check. The lower
            // bound is 1, so a deadline of zero cannot be asked for.
            int& deadline = arg == "--header-deadline-ms" ? options.headerDeadlineMs : options.bodyDeadlineMs;
            if (!number(value, 1, 600000, deadline)) {
                error = arg + " takes 1 to 600000";
                return false;
            }
        }
    }
    return true;
}

bool ServerOptions::settingsOrigins(const std::string& path, std::vector<std::string>& origins,
                                    std::string& error) {
    std::string text;
    std::string why;
    if (!CappedFile::read(path, CappedFile::textLimit, text, why))
        return true;
    // With exceptions turned off, malformed JSON yields a discarded value, which is treated like a
    // file without the key.
    const auto settings = nlohmann::json::parse(text, nullptr, false);
    if (settings.is_discarded() || !settings.is_object() || !settings.contains("allowedOrigins"))
        return true;
    // Indexing a const JSON object requires the key to exist, which the contains() test above
    // ensures.
    const auto& listed = settings["allowedOrigins"];
    if (!listed.is_array()) {
        error = path + ": allowedOrigins is not a list of origins";
        return false;
    }
    for (const auto& origin : listed) {
        // The type test must come first, because get<std::string>() throws on a value that is not
        // a string.
        if (!origin.is_string() || !validOrigin(origin.get<std::string>())) {
            // The offending value is printed as compact JSON with non-ASCII characters escaped, so
            // the message stays on one line whatever the file holds.
            error = path + ": allowedOrigins holds " + origin.dump(-1, ' ', true) +
                    ", not an origin such as https://example.org";
            return false;
        }
        origins.push_back(origin.get<std::string>());
    }
    return true;
}

} // namespace sk::server
