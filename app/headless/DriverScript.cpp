/*
 * Turns lines of text into typed commands for the driver and refuses a malformed line with a
 * message that carries its number. A script goes from load to parse to parseLine, which strips the
 * line break, runs checkLine, splits the words and branches on the first one. The small readers
 * fill the Command or leave a reason in `why`, which parseLine puts behind the line number and the
 * command name. Nothing is run here and no state is kept between lines, so parseLine also serves a
 * caller that has one line at a time. A script comes back whole or not at all: the first bad line
 * ends the parse.
 */
#include "app/headless/DriverScript.h"

#include "tools/TerminalText.h"

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <fstream>
#include <limits>

namespace sk {

namespace {

using Command = DriverScript::Command;

// The words are views into `text`, so they last only as long as its buffer does. Runs of blanks
// make no empty words: "tap  3" with two spaces still gives two.
std::vector<std::string_view> splitWords(std::string_view text) {
    std::vector<std::string_view> words;
    size_t i = 0;
    while (i < text.size()) {
        while (i < text.size() && (text[i] == ' ' || text[i] == '\t'))
            ++i;
        const size_t start = i;
        while (i < text.size() && text[i] != ' ' && text[i] != '\t')
            ++i;
        // Blanks at the end of the text leave `start` at its end, with no word to add.
        if (i > start)
            words.push_back(text.substr(start, i - start));
    }
    return words;
}

std::string_view trimmed(std::string_view text) {
    const auto blank = [](char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; };
    while (!text.empty() && blank(text.front()))
        text.remove_prefix(1);
    while (!text.empty() && blank(text.back()))
        text.remove_suffix(1);
    return text;
}

// A decimal number ("2", "0.5", "1e-1"). Read with strtod: the browser build's library has no floating
// from_chars. The programs never change the C locale, so the decimal point is always ".".
bool readNumber(std::string_view text, double& out) {
    // The empty text has to be refused here: strtod would convert nothing and leave `end` at the
    // start, which is also the end of an empty string, so it would pass as 0.
    if (text.empty() || text.size() > 64)
        return false;
    // Checks the characters only, not their order. "1-2" gets through, but strtod stops at the "-"
    // and the test of `end` below refuses it.
    for (char c : text)
        if (!((c >= '0' && c <= '9') || c == '.' || c == 'e' || c == 'E' || c == '-' || c == '+'))
            return false; // no hexadecimal, "inf", "nan" or spaces
    // strtod needs a terminating NUL, which a view into a longer line does not have.
    const std::string copy(text);
    char* end = nullptr;
    // strtod sets errno on a range error but does not clear it on success, so a value left from an
    // earlier call would refuse a good number. "1e999" is refused through it.
    errno = 0;
    out = std::strtod(copy.c_str(), &end);
    return end == copy.c_str() + copy.size() && errno == 0 && std::isfinite(out);
}

// from_chars takes no leading blank or "+". "2x" fails because `ptr` stops before the end, a
// number past the range of int fails through `ec`, and "-1" is read and then refused by its sign,
// so `out` may have changed even when the result is false.
bool readIndex(std::string_view text, int& out) {
    const char* end = text.data() + text.size();
    auto [ptr, ec] = std::from_chars(text.data(), end, out);
    return !text.empty() && ec == std::errc() && ptr == end && out >= 0;
}

// Shown in messages: what the line said, cut short and without control bytes.
// A word of the script in single quotes, escaped for the terminal (C0 and C1 controls, bytes that are
// not UTF-8) and cut between characters.
std::string quoted(std::string_view text) {
    // The first and last characters are overwritten, so this relies on their being the quotes that
    // the call puts round the text.
    std::string out = TerminalText::quoted(text, 60);
    out.front() = '\'';
    out.back() = '\'';
    return out;
}

// Seconds of a wait or hold as whole frames of 1/60 s.
bool readFrames(std::string_view text, long& frames, std::string& why) {
    double seconds = 0;
    // The limit applies to the seconds, before the conversion: at most 3600 x 60 = 216000 frames
    // come out, which fits a long of 32 bits too.
    if (!readNumber(text, seconds) || seconds < 0 || seconds > DriverScript::maxSeconds) {
        why = "takes seconds from 0 to " + std::to_string(int(DriverScript::maxSeconds)) + ", not " +
              quoted(text);
        return false;
    }
    // Rounds to the nearest frame: 0.5 s gives 30, 0.01 s (0.6 of a frame) gives 1, and 0.005 s
    // (0.3) gives 0, which a wait accepts and a hold refuses.
    frames = std::lround(seconds * 60.0);
    return true;
}

bool readKey(std::string_view text, Key& key, std::string& why) {
    const auto k = DriverScript::keyNamed(text);
    if (!k) {
        why =
            "knows no key " + quoted(text) + " (A to Z, 0 to 9, Left, Right, Up, Down, Space, Enter, Escape)";
        return false;
    }
    key = *k;
    return true;
}

// The words after "tap"; false with `why` when they are not one of its forms.
bool readTap(const std::vector<std::string_view>& w, std::string_view rest, std::optional<Vec2> screen,
             Command& c, std::string& why) {
    // w[0] is the command's own name, so its first argument is w[1]; this test must come before
    // w[1] is read.
    if (w.size() < 2) {
        why = "needs X Y, stall I, spot I, finish or button PATH";
        return false;
    }
    if (w[1] == "finish") {
        if (w.size() != 2) {
            why = "finish takes nothing more";
            return false;
        }
        c.kind = Command::Kind::TapObject;
        c.object = TapObject::Finish;
        return true;
    }
    if (w[1] == "button") {
        // The rest of the line, so that a node name may hold spaces.
        const size_t at = rest.find("button");
        // `rest` starts with "tap", so the first "button" found is the form's own word and a later
        // one in the path is kept: "tap button Shop/button 1" gives "Shop/button 1". The 6 is the
        // length of "button"; with nothing after it the path is empty and is refused below.
        c.path = std::string(trimmed(rest.substr(at + 6)));
        if (c.path.empty()) {
            why = "button needs the node path below the HUD root";
            return false;
        }
        c.kind = Command::Kind::TapButton;
        return true;
    }
    if (w[1] == "stall" || w[1] == "spot") {
        if (w.size() < 3 || w.size() > 4) {
            why = std::string(w[1]) + " takes an index and, after it, price or video";
            return false;
        }
        if (!readIndex(w[2], c.index)) {
            why = std::string(w[1]) + " takes a list index (0, 1, ...), not " + quoted(w[2]);
            return false;
        }
        c.kind = Command::Kind::TapObject;
        c.object = w[1] == "stall" ? TapObject::Stall : TapObject::Spot;
        // Without a fourth word `part` keeps its default, Element.
        if (w.size() == 4) {
            if (w[3] == "price") {
                c.part = TapPart::Price;
            } else if (w[3] == "video") {
                c.part = TapPart::Video;
            } else {
                why = "takes price or video after the index, not " + quoted(w[3]);
                return false;
            }
        }
        return true;
    }
    double x = 0, y = 0;
    // The count is tested first because "tap 5" has no w[2] to read.
    if (w.size() != 3 || !readNumber(w[1], x) || !readNumber(w[2], y)) {
        why = "needs X Y (pixels from the top left), stall I, spot I, finish or button PATH";
        return false;
    }
    // The edges count as inside: with a screen 1080 wide, x = 1080 passes. Without a screen size
    // only negative values are refused here.
    if (x < 0 || y < 0 || (screen && (x > screen->x || y > screen->y))) {
        why = "point (" + std::string(w[1]) + ", " + std::string(w[2]) + ") is off the screen";
        if (screen)
            why += " (" + std::to_string(int(screen->x)) + " x " + std::to_string(int(screen->y)) + ")";
        return false;
    }
    c.kind = Command::Kind::TapPoint;
    c.point = Vec2(float(x), float(y));
    return true;
}

} // namespace

std::optional<Key> DriverScript::keyNamed(std::string_view name) {
    // A letter or digit becomes a Key straight from its character code, so those keys must keep
    // the values of their characters. Case matters: "a" names no key.
    if (name.size() == 1 && ((name[0] >= 'A' && name[0] <= 'Z') || (name[0] >= '0' && name[0] <= '9')))
        return Key(name[0]);
    static constexpr std::pair<std::string_view, Key> named[] = {
        {"Left", Key::Left},   {"Right", Key::Right}, {"Up", Key::Up},         {"Down", Key::Down},
        {"Space", Key::Space}, {"Enter", Key::Enter}, {"Escape", Key::Escape},
    };
    for (const auto& [n, k] : named)
        if (n == name)
            return k;
    return std::nullopt;
}

bool DriverScript::checkLine(std::string_view text, int line, std::string& error) {
    // Whichever comes first in the line: a reader of a stream stops at the first bad byte.
    const size_t nul = text.find('\0');
    // A NUL counts only up to the first byte too many. With the limit of 4096, one at index 4096
    // is named as a NUL, while one at index 4097 follows a byte that already made the line too
    // long. The message counts characters from 1.
    if (nul != std::string_view::npos && nul <= maxLineLength) {
        error =
            "line " + std::to_string(line) + ": holds a NUL byte (character " + std::to_string(nul + 1) + ")";
        return false;
    }
    if (text.size() > maxLineLength) {
        error =
            "line " + std::to_string(line) + ": longer than " + std::to_string(maxLineLength) + " characters";
        return false;
    }
    return true;
}

bool DriverScript::parseLine(std::string_view text, int line, std::optional<Vec2> screen,
                             std::optional<Command>& command, std::string& error) {
    // Emptied first, so that a caller using one variable for many lines does not get the last
    // command again at a blank line.
    command.reset();
    // Done before the length check, so that the bytes of a line break do not count towards the
    // limit.
    while (!text.empty() && (text.back() == '\n' || text.back() == '\r'))
        text.remove_suffix(1);
    // Comes before the test for comments, so a comment that holds a NUL or is too long is an error
    // too.
    if (!checkLine(text, line, error))
        return false;
    const std::string where = "line " + std::to_string(line) + ": ";
    const std::string_view body = trimmed(text);
    // "#" opens a comment only at the start of a line: "wait 2 # pause" has too many words and is
    // refused.
    if (body.empty() || body.front() == '#')
        return true;
    // The body is not empty and does not start with a blank, so w[0] exists.
    const auto w = splitWords(body);
    Command c;
    c.line = line;
    std::string why;
    // False with `why` when the line does not have `count` words.
    auto words = [&](size_t count, const char* form) {
        if (w.size() == count)
            return true;
        why = form;
        return false;
    };
    const std::string_view name = w[0];
    bool ok = true;
    if (name == "wait") {
        c.kind = Command::Kind::Wait;
        // The count has to be checked first: it makes w[1] exist, and && stops at the first
        // failure so that `why` holds that one's reason.
        ok = words(2, "takes SECONDS") && readFrames(w[1], c.frames, why);
    } else if (name == "key") {
        c.kind = Command::Kind::Key;
        ok = words(2, "takes a key NAME") && readKey(w[1], c.key, why);
    } else if (name == "hold") {
        c.kind = Command::Kind::Hold;
        ok = words(3, "takes a key NAME and SECONDS") && readKey(w[1], c.key, why) &&
             readFrames(w[2], c.frames, why);
        // Tests the rounded frames, not the text: "hold A 0.005" comes to 0 frames and is refused.
        if (ok && c.frames == 0) {
            why = "holds a key for at least one frame (1/60 s), not 0";
            ok = false;
        }
    } else if (name == "tap") {
        ok = readTap(w, body, screen, c, why);
    } else if (name == "screenshot") {
        // The rest of the line is the file, so a name may hold spaces.
        c.kind = Command::Kind::Screenshot;
        // The trimmed body begins with the command's name, so what follows its length is the file
        // name.
        c.path = std::string(trimmed(body.substr(name.size())));
        ok = !c.path.empty();
        if (!ok)
            why = "takes a FILE name";
    } else if (name == "net" || name == "ad") {
        const bool net = name == "net";
        static constexpr std::pair<std::string_view, Command::Kind> forms[] = {
            {"on", Command::Kind::NetOn},     {"off", Command::Kind::NetOff},
            {"wait", Command::Kind::NetWait}, {"complete", Command::Kind::AdComplete},
            {"skip", Command::Kind::AdSkip},  {"fail", Command::Kind::AdFail},
        };
        // The two commands share one table, split after its third entry: the first three belong to
        // net, the rest to ad, so "ad on" is refused. A new entry has to move the 3 on both lines.
        const auto* begin = net ? std::begin(forms) : std::begin(forms) + 3;
        const auto* end = net ? std::begin(forms) + 3 : std::end(forms);
        // A wrong number of words gives `end`, as an unknown word does, so both get the same
        // message.
        const auto* found =
            w.size() == 2 ? std::find_if(begin, end, [&](auto& p) { return p.first == w[1]; }) : end;
        ok = found != end;
        if (ok)
            c.kind = found->second;
        else
            why = net ? "takes on, off or wait" : "takes complete, skip or fail";
    } else {
        static constexpr std::pair<std::string_view, Command::Kind> plain[] = {
            {"state", Command::Kind::State}, {"prefs", Command::Kind::Prefs}, {"log", Command::Kind::Log},
            {"quit", Command::Kind::Quit},   {"crash", Command::Kind::Crash}, {"sent", Command::Kind::Sent},
        };
        const auto* found =
            std::find_if(std::begin(plain), std::end(plain), [&](auto& p) { return p.first == name; });
        if (found == std::end(plain)) {
            // Returns at once, because the message at the end writes the name unquoted, which
            // suits only the known names. This word can be anything and goes through quoted().
            error = where + "unknown command " + quoted(name) + " (stallkeeper play --help lists them)";
            return false;
        }
        c.kind = found->second;
        ok = words(1, "takes no arguments");
    }
    if (!ok) {
        error = where + std::string(name) + " " + why;
        return false;
    }
    // The only place where `command` is filled, so it is empty after each false return.
    command = std::move(c);
    return true;
}

std::optional<DriverScript> DriverScript::parse(std::string_view text, std::optional<Vec2> screen,
                                                std::string& error) {
    DriverScript script;
    int line = 0;
    while (!text.empty()) {
        ++line;
        const size_t end = text.find('\n');
        // On a last line without a break `end` is npos, and substr takes all that is left.
        const std::string_view row = text.substr(0, end);
        // npos + 1 would wrap to 0 and read the same text for ever, hence the test. A break at the
        // very end of the text adds no further empty line.
        text = end == std::string_view::npos ? std::string_view() : text.substr(end + 1);
        std::optional<Command> c;
        if (!parseLine(row, line, screen, c, error))
            return std::nullopt;
        // Blank lines and comments add no command but were counted in `line`, so the numbers match
        // the file.
        if (c)
            script.commands_.push_back(std::move(*c));
    }
    return script;
}

std::optional<DriverScript> DriverScript::load(const std::string& path, std::optional<Vec2> screen,
                                               std::string& error) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        error = "cannot open the script " + path;
        return std::nullopt;
    }
    std::string text;
    char buf[8192];
    // The last block is usually short: read() then reports failure although gcount() bytes
    // arrived, and without the second test the end of the script would be lost.
    while (in.read(buf, sizeof buf) || in.gcount() > 0) {
        text.append(buf, size_t(in.gcount()));
        // Tested after each block, so the text never passes the limit by more than one buffer.
        if (text.size() > maxScriptBytes) {
            error = path + " is larger than " + std::to_string(maxScriptBytes >> 20) + " MB, not a script";
            return std::nullopt;
        }
    }
    // The end of the file also ends the loop, but only a failed read sets bad().
    if (in.bad()) {
        error = "cannot read the script " + path;
        return std::nullopt;
    }
    auto script = parse(text, screen, error);
    if (!script)
        error = path + ": " + error;
    return script;
}

// Written by hand, not derived from the tables above: a command, key or form changed in parseLine
// has to be changed here too.
std::string_view DriverScript::commandsHelp() {
    return "  wait SECONDS         run round(SECONDS x 60) frames of 1/60 s\n"
           "  key NAME             press a key for one frame; hold NAME SECONDS holds it that long\n"
           "                       (A to Z, 0 to 9, Left, Right, Up, Down, Space, Enter, Escape)\n"
           "  tap X Y              touch down in one frame and up in the next, at pixel X, Y from the top "
           "left\n"
           "  tap stall I [price|video], tap spot I [price|video], tap finish\n"
           "                       the same, aimed at that tap volume's centre on screen (I: the list "
           "index)\n"
           "  tap button PATH      the HUD button at that node path, at its centre\n"
           "  state                one JSON line: clock, seed, level, HUD, camera, stalls and spots\n"
           "  prefs                one JSON line: every stored key and its value\n"
           "  log                  one JSON line {\"log\": [...], \"dropped\": N}: the log lines written "
           "since\n"
           "                       the last log, the latest 4096 of them; dropped: how many before those\n"
           "                       were let go\n"
           "  sent                 one JSON line {\"sent\": [...]}: the records reported since start, each\n"
           "                       with its table and its fields in order\n"
           "  net on|off           the device online or offline; net wait: wait in real time (at most\n"
           "                       10 s) until every request in flight has been answered and handled\n"
           "  ad complete|skip|fail  end the ad on screen: watched to the end, closed early, or failed\n"
           "  screenshot FILE      save what the window shows now as a PNG (the window program only)\n"
           "  quit                 end (the end of the input means quit); crash: stop at once, exit 137\n";
}

} // namespace sk
