#pragma once
// What the desktop program was asked to do, read from its command line.

#include "app/headless/CommandLine.h"
#include "app/headless/PlayOptions.h"

#include <optional>
#include <string>
#include <string_view>

namespace sk {

struct DesktopOptions {
    // What every program shares: headless play, the preview scene, seed, data folder, script, --dev.
    PlayOptions play;
    bool mute = false;
    bool keepRunningUnfocused = false;
    // Simulate `after` seconds at 60 frames per second, save the screen there and exit.
    std::string screenshotPath;
    double after = 0;
    // Run this many frames (0: until the window closes); with reportFrameTime, unthrottled and timed.
    long frames = 0;
    bool reportFrameTime = false;
    // Every log line on standard error too, not only warnings and errors.
    bool verbose = false;
    int width = 540;
    int height = 960;
    std::string fontPath; // empty: the system's DejaVu Sans

    bool screenshot() const { return !screenshotPath.empty(); }

    // Nothing, with `error` set, when an option is unknown or malformed or two do not go together.
    static std::optional<DesktopOptions> parse(CommandLine line, std::string& error);
    // Whether a window can open here: an X11 or Wayland display is named.
    static bool displayAvailable();
    // The help text's lines on the options only the window program has.
    static std::string_view optionsHelp();
};

} // namespace sk
