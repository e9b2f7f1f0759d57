/*
 * Turns the command line into the window program's settings. parse() makes one pass, offering each
 * word first to the play options, then to the plain flags, then to the options that take a value,
 * and checks combinations once the pass is over. The first fault ends it with no result and a
 * message in `error`, so a half-filled set never reaches the caller. The display check and the
 * help text stand apart from parsing.
 */
#include "app/desktop/DesktopOptions.h"

#include <charconv>
#include <cmath>
#include <cstdlib>

namespace sk {

namespace {

// The whole text must be the number: from_chars stops at the first character it cannot use, so
// "12x" leaves `ptr` short of `end` and fails, as do a leading space or plus sign. It does accept
// "inf" and "nan" for floating types, hence the separate finite test for --after.
template <class T>
bool parseNumber(std::string_view text, T& out) {
    const char* end = text.data() + text.size();
    auto [ptr, ec] = std::from_chars(text.data(), end, out);
    return !text.empty() && ec == std::errc() && ptr == end;
}

} // namespace

std::optional<DesktopOptions> DesktopOptions::parse(CommandLine line, std::string& error) {
    DesktopOptions o;
    bool afterGiven = false;
    while (!line.done()) {
        const std::string word(line.word());
        // The `break` for NotMine leaves only the switch, so the word goes on to the tests below.
        switch (o.play.take(line, error)) {
        case PlayOptions::Take::Taken:
            continue;
        case PlayOptions::Take::Error:
            return std::nullopt;
        case PlayOptions::Take::NotMine:
            break;
        }
        const std::string_view name = line.name();
        bool* flag = name == "--mute"                     ? &o.mute
                     : name == "--keep-running-unfocused" ? &o.keepRunningUnfocused
                     : name == "--report-frame-time"      ? &o.reportFrameTime
                     : name == "--verbose"                ? &o.verbose
                                                          : nullptr;
        if (flag) {
            if (!line.flag(error))
                return std::nullopt;
            *flag = true;
            continue;
        }
        // Tested before a value is asked for, so a mistyped name is reported as unknown, and the
        // final `else` below can only be --font.
        if (name != "--screenshot" && name != "--after" && name != "--frames" && name != "--size" &&
            name != "--font") {
            error =
                (word.size() > 1 && word[0] == '-' ? "unknown option '" : "unexpected word '") + word + "'";
            return std::nullopt;
        }
        const auto v = line.value(error);
        if (!v)
            return std::nullopt;
        const std::string value(*v);
        if (name == "--screenshot") {
            if (value.empty()) {
                error = "--screenshot needs a file name";
                return std::nullopt;
            }
            o.screenshotPath = value;
        } else if (name == "--after") {
            // Bounded so that the frame count stays sane: an hour of play at most.
            if (!parseNumber(*v, o.after) || !std::isfinite(o.after) || o.after < 0 || o.after > 3600) {
                error = "--after takes seconds from 0 to 3600, not '" + value + "'";
                return std::nullopt;
            }
            afterGiven = true;
        } else if (name == "--frames") {
            if (!parseNumber(*v, o.frames) || o.frames <= 0) {
                error = "--frames takes a positive count, not '" + value + "'";
                return std::nullopt;
            }
        } else if (name == "--size") {
            // Split at the first x: "540x960" gives 540 and 960, while "540x960x2" leaves "960x2"
            // as the height, which parseNumber refuses.
            const size_t x = v->find('x');
            if (x == std::string_view::npos || !parseNumber(v->substr(0, x), o.width) ||
                !parseNumber(v->substr(x + 1), o.height) || o.width < 16 || o.height < 16 || o.width > 8192 ||
                o.height > 8192) {
                error = "--size takes WIDTHxHEIGHT (16 to 8192 each), not '" + value + "'";
                return std::nullopt;
            }
        } else {
            if (value.empty()) {
                error = "--font needs a file name";
                return std::nullopt;
            }
            o.fontPath = value;
        }
    }
    // Checked after the loop so that the order of the options does not matter.
    if (afterGiven && !o.screenshot()) {
        error = "--after belongs with --screenshot FILE.png";
        return std::nullopt;
    }
    // Zero means no count was given, since --frames refuses it. Filled in before the checks below,
    // so --report-frame-time alone already clashes with --screenshot or --script.
    if (o.reportFrameTime && o.frames == 0)
        o.frames = 600;
    if (o.screenshot() && o.frames > 0) {
        error = "--screenshot and --frames do not go together";
        return std::nullopt;
    }
    // With a script, the picture is taken when the script ends: the script says how long to play.
    if (!o.play.scriptPath.empty() && (afterGiven || o.frames > 0)) {
        // Only one of the two can be set by now: --after needs --screenshot, which has already
        // ruled out --frames.
        error = std::string("--script and ") + (afterGiven ? "--after" : "--frames") + " do not go together";
        return std::nullopt;
    }
    return o;
}

// Looks only at the environment and connects to nothing; a variable set to an empty string counts
// as missing.
bool DesktopOptions::displayAvailable() {
    for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY"}) {
        const char* v = std::getenv(name);
        if (v && *v)
            return true;
    }
    return false;
}

// The limits and defaults are plain text here, so a change to the 3600 or 600 in parse() has to be
// repeated by hand.
std::string_view DesktopOptions::optionsHelp() {
    return "\n"
           "in a window:\n"
           "  --screenshot FILE    simulate --after SECONDS of play at 60 frames a second, save the screen\n"
           "  --after SECONDS      as a PNG and exit (0 to 3600; default 0); with --script, save it when\n"
           "                       the script ends (and \"screenshot FILE\" saves one on the way)\n"
           "  --mute               no sound\n"
           "  --keep-running-unfocused\n"
           "                       do not pause while the window has no focus\n"
           "  --size WxH           the window's size (default 540x960)\n"
           "  --frames N           stop after N frames\n"
           "  --report-frame-time  time N frames (default 600) unthrottled and print the figures\n"
           "  --font FILE          the font (default the system's DejaVu Sans)\n"
           "  --verbose            every log line on standard error, not only warnings and errors\n"
           "The game's log goes to stallkeeper.log in $XDG_STATE_HOME/stallkeeper (default\n"
           "~/.local/state/stallkeeper), or in the --data-dir folder when one is given.\n"
           "With SK_REPORT_FIRST_FRAME set, the first frame's swap is logged on the monotonic clock.\n"
           "Without a display (no DISPLAY or WAYLAND_DISPLAY) the game plays headless. With --script in a\n"
           "window, the commands drive the game there and the window closes when they end.\n";
}

} // namespace sk
