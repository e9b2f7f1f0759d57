/*
 * Turns command-line words into a PlayOptions. take() handles the one option at the line's
 * position: it stores it, reports a malformed value, or answers NotMine so the caller can deal
 * with the word. parse() repeats take() until the line is done and makes NotMine an error as well.
 * Values are stored as they are read, so a repeated option keeps its last value.
 */
#include "app/headless/PlayOptions.h"

#include "engine/services/GameSettings.h"

#include <charconv>

namespace sk {

namespace {

// from_chars accepts no leading space or sign here and stops at the first character that is not a
// digit, so ptr == end is what refuses "12x". 18446744073709551616, one past the range, fails
// through ec.
bool parseSeed(std::string_view text, uint64_t& out) {
    const char* end = text.data() + text.size();
    auto [ptr, ec] = std::from_chars(text.data(), end, out);
    return !text.empty() && ec == std::errc() && ptr == end;
}

} // namespace

PlayOptions::Take PlayOptions::take(CommandLine& line, std::string& error) {
    const std::string_view name = line.name();
    bool* flag = name == "--headless"               ? &headless
                 : name == "--preview"              ? &preview
                 : name == "--dev"                  ? &dev
                 : name == "--help" || name == "-h" ? &help
                                                    : nullptr;
    if (flag) {
        if (!line.flag(error))
            return Take::Error;
        *flag = true;
        return Take::Taken;
    }
    // Decided before flag() or value() is called, so nothing has been consumed and the caller can
    // still read the word.
    if (name != "--seed" && name != "--data-dir" && name != "--script" && name != "--server")
        return Take::NotMine;
    const auto v = line.value(error);
    if (!v)
        return Take::Error;
    if (name == "--server") {
        // Checked here, so a wrong address stops the program before anything is opened.
        GameSettings check;
        if (!check.overrideServer(*v, error))
            return Take::Error;
        server = std::string(*v);
    } else if (name == "--seed") {
        // A local, because for "12x" from_chars has already stored 12 when the tail is refused,
        // and seed must not take that.
        uint64_t s = 0;
        if (!parseSeed(*v, s)) {
            error =
                "--seed takes a whole number from 0 to 18446744073709551615, not '" + std::string(*v) + "'";
            return Take::Error;
        }
        // Only --script and --data-dir get this far. An empty string in their fields means "not
        // given", so an explicit empty value is an error rather than a quiet default.
        seed = s;
    } else if (v->empty()) {
        error = std::string(name) + (name == "--script" ? " needs a file name" : " needs a folder");
        return Take::Error;
    } else {
        (name == "--script" ? scriptPath : dataDir) = std::string(*v);
    }
    return Take::Taken;
}

std::optional<PlayOptions> PlayOptions::parse(CommandLine line, std::string& error) {
    PlayOptions o;
    while (!line.done()) {
        const std::string word(line.word());
        switch (o.take(line, error)) {
        case Take::Taken:
            break;
        case Take::Error:
            return std::nullopt;
        case Take::NotMine:
            // "--foo" is an unknown option; "foo" and a lone "-" are unexpected words.
            error = (word.size() > 1 && word[0] == '-' ? "unknown option " : "unexpected word ") +
                    ("'" + word + "'");
            return std::nullopt;
        }
    }
    return o;
}

std::string_view PlayOptions::optionsHelp() {
    return "  --headless           no window: the simulated clock, driven by commands (stallkeeper play "
           "--help)\n"
           "  --script FILE        the commands to run, checked whole first (headless: else standard input)\n"
           "  --seed N             seed the random source (replays a run; state prints the seed used)\n"
           "  --data-dir D         keep the player's data in D instead of $XDG_DATA_HOME/stallkeeper\n"
           "  --dev                development build: start-up turns the development keys on\n"
           "  --server URL         report to this server (http[s]://host[:port]; \"\" turns reporting off)\n"
           "  --preview            the preview scene instead of the game\n"
           "  --help, -h           this text\n";
}

} // namespace sk
