#include "app/desktop/DesktopOptions.h"

#include <charconv>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <string_view>

namespace sk {

namespace {

template <class T>
bool parseNumber(std::string_view text, T& out) {
    const char* end = text.data() + text.size();
    auto [ptr, ec] = std::from_chars(text.data(), end, out);
    return ec == std::errc() && ptr == end;
}

} // namespace

std::optional<DesktopOptions> DesktopOptions::parse(int argc, char** argv, std::string& error) {
    DesktopOptions o;
    bool afterGiven = false;
    for (int i = 1; i < argc; ++i) {
        const std::string_view arg = argv[i] ? argv[i] : "";
        // The value of an option that takes one; null (and `error` set) when it is missing.
        auto value = [&]() -> const char* {
            if (i + 1 >= argc || !argv[i + 1]) {
                error = std::string(arg) + " needs a value";
                return nullptr;
            }
            return argv[++i];
        };
        if (arg == "--headless") {
            o.headless = true;
        } else if (arg == "--preview") {
            o.preview = true;
        } else if (arg == "--mute") {
            o.mute = true;
        } else if (arg == "--keep-running-unfocused") {
            o.keepRunningUnfocused = true;
        } else if (arg == "--report-frame-time") {
            o.reportFrameTime = true;
        } else if (arg == "--screenshot") {
            const char* v = value();
            if (!v)
                return std::nullopt;
            if (!*v) {
                error = "--screenshot needs a file name";
                return std::nullopt;
            }
            o.screenshotPath = v;
        } else if (arg == "--after") {
            const char* v = value();
            if (!v)
                return std::nullopt;
            // Bounded so that the frame count stays sane: an hour of play at most.
            if (!parseNumber(std::string_view(v), o.after) || !std::isfinite(o.after) || o.after < 0 ||
                o.after > 3600) {
                error = std::string("--after takes seconds from 0 to 3600, not '") + v + "'";
                return std::nullopt;
            }
            afterGiven = true;
        } else if (arg == "--frames") {
            const char* v = value();
            if (!v)
                return std::nullopt;
            if (!parseNumber(std::string_view(v), o.frames) || o.frames <= 0) {
                error = std::string("--frames takes a positive count, not '") + v + "'";
                return std::nullopt;
            }
        } else if (arg == "--size") {
            const char* v = value();
            if (!v)
                return std::nullopt;
            const std::string_view s(v);
            const size_t x = s.find('x');
            if (x == std::string_view::npos || !parseNumber(s.substr(0, x), o.width) ||
                !parseNumber(s.substr(x + 1), o.height) || o.width < 16 || o.height < 16 || o.width > 8192 ||
                o.height > 8192) {
                error = std::string("--size takes WIDTHxHEIGHT (16 to 8192 each), not '") + v + "'";
                return std::nullopt;
            }
        } else if (arg == "--seed") {
            const char* v = value();
            if (!v)
                return std::nullopt;
            uint64_t seed = 0;
            if (!parseNumber(std::string_view(v), seed)) {
                error = std::string("--seed takes a whole number, not '") + v + "'";
                return std::nullopt;
            }
            o.seed = seed;
        } else if (arg == "--font") {
            const char* v = value();
            if (!v)
                return std::nullopt;
            o.fontPath = v;
        }
    }
    if (afterGiven && !o.screenshot()) {
        error = "--after belongs with --screenshot FILE.png";
        return std::nullopt;
    }
    if (o.reportFrameTime && o.frames == 0)
        o.frames = 600;
    if (o.screenshot() && o.frames > 0) {
        error = "--screenshot and --frames do not go together";
        return std::nullopt;
    }
    return o;
}

bool DesktopOptions::displayAvailable() {
    for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY"}) {
        const char* v = std::getenv(name);
        if (v && *v)
            return true;
    }
    return false;
}

} // namespace sk
