#pragma once
// What the desktop program was asked to do, read from its command line.

#include <cstdint>
#include <optional>
#include <string>

namespace sk {

struct DesktopOptions {
    bool headless = false;
    bool preview = true; // the only scene until the game's own exists
    bool mute = false;
    bool keepRunningUnfocused = false;
    // Simulate `after` seconds at 60 frames per second, save the screen there and exit.
    std::string screenshotPath;
    double after = 0;
    // Run this many frames (0: until the window closes); with reportFrameTime, unthrottled and timed.
    long frames = 0;
    bool reportFrameTime = false;
    int width = 540;
    int height = 960;
    std::string fontPath; // empty: the system's DejaVu Sans
    // The random source's seed, to replay a run; without one a screenshot uses the engine's fixed
    // default (pictures repeat) and play uses a fresh seed.
    std::optional<uint64_t> seed;

    bool screenshot() const { return !screenshotPath.empty(); }

    // Reads the options this program knows and leaves the rest (the driver's, such as --data-dir) alone.
    // Nothing, with `error` set, when a known option is malformed.
    static std::optional<DesktopOptions> parse(int argc, char** argv, std::string& error);
    // Whether a window can open here: an X11 or Wayland display is named.
    static bool displayAvailable();
};

} // namespace sk
