#include "tools/PrefsTool.h"

#include <algorithm>
#include <iostream>
#include <string_view>

#if !defined(__EMSCRIPTEN__)
#include "engine/backends/native/DataFolder.h"
#include "engine/backends/sqlite/SqlitePrefStore.h"

#include <filesystem>
#endif

namespace sk {

namespace {

constexpr std::string_view usage = "usage: stallkeeper prefs dump [--data-dir D]\n"
                                   "  prints every stored key, its kind and its value, one per line:\n"
                                   "  KEY<tab>int|string<tab>VALUE (control characters and \\ escaped)\n";

#if !defined(__EMSCRIPTEN__)
// One line per key whatever it holds: a stored text may contain line breaks, tabs or terminal
// control sequences, which would break the listing or the terminal.
std::string escaped(std::string_view text) {
    static constexpr char hex[] = "0123456789abcdef";
    std::string out;
    out.reserve(text.size());
    for (const char c : text) {
        const auto byte = static_cast<unsigned char>(c);
        switch (c) {
        case '\\':
            out += "\\\\";
            break;
        case '\n':
            out += "\\n";
            break;
        case '\r':
            out += "\\r";
            break;
        case '\t':
            out += "\\t";
            break;
        default:
            if (byte < 0x20 || byte == 0x7f) {
                out += "\\x";
                out += hex[byte >> 4];
                out += hex[byte & 0xf];
            } else {
                out += c;
            }
        }
    }
    return out;
}

int dump(const std::string& dataDir, std::ostream& out, std::ostream& err) {
    namespace fs = std::filesystem;
    const std::string folder = DataFolder::locate(dataDir);
    if (folder.empty()) {
        err << "prefs: no data folder (no home folder found); give --data-dir\n";
        return 1;
    }
    const std::string file = (fs::path(folder) / DataFolder::storeFileName).string();
    std::error_code ec;
    // Looking must not make a store where there was none.
    if (!fs::exists(file, ec)) {
        err << "prefs: no store at " << file << " (nothing stored yet)\n";
        return 0;
    }
    std::string error;
    const auto store = SqlitePrefStore::open(file, error);
    if (!store) {
        err << "prefs: cannot open " << file << ": " << error << "\n";
        return 1;
    }
    for (const std::string& key : store->keys()) {
        if (store->isInt(key))
            out << escaped(key) << "\tint\t" << store->getInt(key) << "\n";
        else
            out << escaped(key) << "\tstring\t" << escaped(store->getString(key)) << "\n";
    }
    return 0;
}
#endif

} // namespace

int runPrefsTool(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
    if (std::any_of(args.begin(), args.end(),
                    [](const std::string& a) { return a == "--help" || a == "-h"; })) {
        out << usage;
        return 0;
    }
    if (args.empty() || args[0] != "dump") {
        if (!args.empty())
            err << "prefs: unknown command \"" << args[0] << "\"\n";
        err << usage;
        return 2;
    }
    std::string dataDir;
    for (size_t i = 1; i < args.size(); ++i) {
        const std::string& arg = args[i];
        if (arg == "--data-dir" && i + 1 < args.size() && !args[i + 1].empty()) {
            dataDir = args[++i];
        } else if (arg.rfind("--data-dir=", 0) == 0 && arg.size() > 11) {
            dataDir = arg.substr(11);
        } else {
            err << "prefs: unexpected \"" << arg << "\"\n" << usage;
            return 2;
        }
    }
#if defined(__EMSCRIPTEN__)
    (void)dataDir;
    err << "prefs: the browser build has no data folder to look at\n";
    return 1;
#else
    return dump(dataDir, out, err);
#endif
}

int runPrefsTool(int argc, char** argv) {
    std::vector<std::string> args(argv, argv + argc);
    return runPrefsTool(args, std::cout, std::cerr);
}

} // namespace sk
