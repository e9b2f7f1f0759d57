/*
 * Lists what a saved game's store holds, one tab-separated line per key. runPrefsTool checks the
 * words and picks out the folder; dump then finds the store file, opens it read-only and asks for
 * each key's status before reading the value by its kind. An unreadable key or a key list that
 * breaks off is reported on the error stream and makes the exit code 1, without holding back the
 * readable entries. The browser build compiles none of the store access.
 */
#include "tools/PrefsTool.h"

#include "tools/TerminalText.h"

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
                                   "  KEY<tab>int|string<tab>VALUE (control characters, bytes that are not\n"
                                   "  UTF-8 and \\ escaped); keys that cannot be read go to standard error\n"
                                   "  and make the exit code 1. The store is only read, never changed.\n";

#if !defined(__EMSCRIPTEN__)
// What SQLite's message means for the player's saved game, where it has a plainer name; else "".
// `withLog`: a write-ahead log lies beside the file.
std::string_view inPlainWords(std::string_view error, bool withLog) {
    // Has to run before the tests below, because it swaps in the text that one of them looks for.
    // "unable to open database file" thus gives the journal sentence when there is a log, and ""
    // when there is none, so the caller prints SQLite's own message.
    if (withLog && (error.find("unable to open") != std::string_view::npos ||
                    error.find("disk I/O error") != std::string_view::npos))
        error = "locking protocol";
    if (error.find("file is not a database") != std::string_view::npos)
        return "this file is not a saved game (it is damaged or was replaced by another file)";
    if (error.find("locking protocol") != std::string_view::npos)
        return "the saved game's journal (the -wal file beside it) is damaged or belongs to another file";
    if (error.find("malformed") != std::string_view::npos)
        return "the saved game is damaged";
    return "";
}

int dump(const std::string& dataDir, std::ostream& out, std::ostream& err) {
    namespace fs = std::filesystem;
    const std::string folder = DataFolder::locate(dataDir);
    if (folder.empty()) {
        err << "prefs: no data folder (no home folder found); give --data-dir\n";
        return 1;
    }
    std::error_code ec;
    // A folder that does not exist passes this test and ends at the "nothing stored yet" answer
    // with 0.
    if (fs::exists(folder, ec) && !fs::is_directory(folder, ec)) {
        err << "prefs: " << TerminalText::quoted(folder) << " is not a folder\n";
        return 1;
    }
    const std::string file = (fs::path(folder) / DataFolder::storeFileName).string();
    // Looking must not make a store where there was none.
    if (!fs::exists(file, ec)) {
        err << "prefs: no store at " << TerminalText::quoted(file) << " (nothing stored yet)\n";
        return 0;
    }
    std::string error;
    const auto store = SqlitePrefStore::openReadOnly(file, error);
    if (!store) {
        err << "prefs: cannot open " << TerminalText::quoted(file) << ": ";
        // On failure file_size returns the largest uintmax_t value, which is above 0, so !ec is
        // needed for a missing log to count as none.
        if (const std::string_view plain = inPlainWords(error, fs::file_size(file + "-wal", ec) > 0 && !ec);
            !plain.empty())
            err << plain << " (" << TerminalText::escaped(error) << ")\n";
        else
            err << TerminalText::escaped(error) << "\n";
        return 1;
    }
    int code = 0;
    std::string why;
    // keys fills `why` before the first pass, but it is reported after the loop so that the keys
    // that were listed come out first.
    for (const std::string& key : store->keys(why)) {
        std::string unreadable;
        switch (store->status(key, &unreadable)) {
        case PrefStore::ReadStatus::Int:
            out << TerminalText::escaped(key) << "\tint\t" << store->getInt(key) << "\n";
            break;
        case PrefStore::ReadStatus::String:
            out << TerminalText::escaped(key) << "\tstring\t" << TerminalText::escaped(store->getString(key))
                << "\n";
            break;
        case PrefStore::ReadStatus::Unreadable:
            err << "prefs: cannot read " << TerminalText::quoted(key) << ": "
                << TerminalText::escaped(unreadable) << "\n";
            code = 1;
            break;
        case PrefStore::ReadStatus::Missing:
            break; // deleted by the game since the keys were listed
        }
    }
    if (!why.empty()) {
        const std::string_view plain = inPlainWords(why, false);
        err << "prefs: the list of keys stops at unreadable data: "
            << (plain.empty() ? TerminalText::escaped(why)
                              : std::string(plain) + " (" + TerminalText::escaped(why) + ")")
            << " (the keys after it cannot be named)\n";
        code = 1;
    }
    return code;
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
            err << "prefs: unknown command " << TerminalText::quoted(args[0]) << "\n";
        err << usage;
        return 2;
    }
    std::string dataDir;
    for (size_t i = 1; i < args.size(); ++i) {
        const std::string& arg = args[i];
        // The next word is taken as the folder whatever it looks like, and ++i keeps it from being
        // read as an argument itself. A missing or empty one leads to the usage error; if the
        // option is repeated, the last folder counts.
        if (arg == "--data-dir" && i + 1 < args.size() && !args[i + 1].empty()) {
            dataDir = args[++i];
        } else if (arg.rfind("--data-dir=", 0) == 0 && arg.size() > 11) {
            // "--data-dir=" is 11 characters long, so "--data-dir=saves" yields "saves".
            dataDir = arg.substr(11);
        } else {
            err << "prefs: unexpected " << TerminalText::quoted(arg) << "\n" << usage;
            return 2;
        }
    }
#if defined(__EMSCRIPTEN__)
    (void)dataDir;
    // The words are checked before this point, so a wrong command line returns 2 in this build as
    // well.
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
