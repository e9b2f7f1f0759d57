/*
 * Turns the words of the command line into a checked set of options, or into an error text and no
 * options. Words are taken one at a time: switches without a value first, then a check that the
 * name is known, then the value and its own test. A repeated option overwrites the earlier one.
 * The names for the video modes and the usage text are kept here too and must agree with what the
 * parser accepts.
 */
#include "app/headless/AutoPlayOptions.h"

#include <charconv>

namespace sk {

namespace {

// The whole text must be one number: "12x" stops before the end and fails, as do an empty text and
// a value too large for the type. A leading plus is refused, and so is a minus for an unsigned
// type.
template <class T>
bool parseNumber(std::string_view text, T& out) {
    const char* end = text.data() + text.size();
    auto [ptr, ec] = std::from_chars(text.data(), end, out);
    return !text.empty() && ec == std::errc() && ptr == end;
}

} // namespace

// Help does not stop the parsing, so "--help --levels 0" still reports the bad level count.
std::optional<AutoPlayOptions> AutoPlayOptions::parse(CommandLine line, std::string& error) {
    AutoPlayOptions o;
    while (!line.done()) {
        const std::string word(line.word());
        const std::string_view name = line.name();
        if (name == "--json" || name == "--help" || name == "-h") {
            if (!line.flag(error))
                return std::nullopt;
            (name == "--json" ? o.json : o.help) = true;
            continue;
        }
        // Unknown names are refused before a value is asked for, so the message names the real
        // mistake. A new option with a value must be added here as well as to the chain below.
        if (name != "--levels" && name != "--seed" && name != "--data-dir" && name != "--videos") {
            // A single "-" is reported as an unexpected word, since an option needs something
            // after the dash.
            error = (word.size() > 1 && word[0] == '-' ? "unknown option " : "unexpected word ") +
                    ("'" + word + "'");
            return std::nullopt;
        }
        const auto v = line.value(error);
        if (!v)
            return std::nullopt;
        const std::string value(*v);
        if (name == "--levels") {
            // The number is written straight into the options. A count out of range, such as 0 or
            // 1001, does no harm there because the whole object is dropped on failure.
            if (!parseNumber(value, o.levels) || o.levels < 1 || o.levels > maxLevels) {
                error = "--levels takes a number from 1 to " + std::to_string(maxLevels) + ", not '" + value +
                        "'";
                return std::nullopt;
            }
        } else if (name == "--seed") {
            uint64_t s = 0;
            if (!parseNumber(value, s)) {
                error = "--seed takes a whole number from 0 to 18446744073709551615, not '" + value + "'";
                return std::nullopt;
            }
            o.seed = s;
        } else if (name == "--data-dir") {
            if (value.empty()) {
                error = "--data-dir needs a folder";
                return std::nullopt;
            }
            o.dataDir = value;
        } else {
            // Only "--videos" can reach this branch, because the name check above let no other
            // option through.
            if (value == "watch")
                o.videos = AutoPlayRules::Videos::Watch;
            else if (value == "skip")
                o.videos = AutoPlayRules::Videos::Skip;
            else if (value == "never")
                o.videos = AutoPlayRules::Videos::Never;
            else {
                error = "--videos takes watch, skip or never, not '" + value + "'";
                return std::nullopt;
            }
        }
    }
    return o;
}

// Gives back the same words the parser accepts, so the mode shown in a row can be typed again as
// an option.
std::string_view AutoPlayOptions::videosName(AutoPlayRules::Videos videos) {
    switch (videos) {
    case AutoPlayRules::Videos::Watch:
        return "watch";
    case AutoPlayRules::Videos::Skip:
        return "skip";
    case AutoPlayRules::Videos::Never:
        return "never";
    }
    return "";
}

// The figures in this text are written by hand and must follow the code: 12 levels by default, 30
// minutes for the limit and 2 hours for giving up, which is four times 1800 seconds.
std::string_view AutoPlayOptions::usage() {
    return "usage: stallkeeper autoplay [--levels N] [--seed S] [--data-dir D] [--videos watch|skip|never] "
           "[--json]\n"
           "\n"
           "Plays the game headless through the play driver's taps, a level after another from the stored\n"
           "one, and prints one row per level: level, definition, simulated seconds to the finish,\n"
           "customers arrived, served and lost, money earned and spent, purchases by money and by video,\n"
           "and simulated seconds per wall-clock second. A level not finished within 30 simulated minutes\n"
           "of its play is reported \"late\" when it finishes later, or \"time limit\" when the bot gives "
           "up\n"
           "after 2 hours, which ends the run; either makes the exit code 1.\n"
           "\n"
           "options:\n"
           "  --levels N           levels to play (default 12)\n"
           "  --seed S             seed the random source (default: a fresh seed, shown in each row)\n"
           "  --data-dir D         play on the data in D (default: a fresh folder, removed at the end)\n"
           "  --videos MODE        rewarded videos: watch to the end (default), skip (close early), never\n"
           "  --json               one JSON line per level instead of the table\n"
           "  --help, -h           this text\n"
           "\n"
           "Reports go to a stand-in for the maker's server inside the program, which answers with the\n"
           "shipped ad settings (server/ad-settings.json); nothing is sent over the network.\n";
}

} // namespace sk
