#pragma once
// What playing the game was asked to do, read from the command line: the options every program shares.

#include "app/headless/CommandLine.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace sk {

struct PlayOptions {
    // Without a window, on the simulated clock, driven by commands (standard input or a script).
    bool headless = false;
    // The preview scene instead of the game.
    bool preview = false;
    // The random source's seed, to replay a run; without one every run draws a fresh seed.
    std::optional<uint64_t> seed;
    // The data folder (--data-dir); empty: the platform's own.
    std::string dataDir;
    // The development build switch: start-up turns the development keys on.
    bool dev = false;
    // The commands to run, checked whole before the first one; empty: standard input, line by line
    // (headless), or none (in a window).
    std::string scriptPath;
    bool help = false;
    // The server the reports go to (--server URL: scheme, host and port), over the settings files'; ""
    // turns reporting off.
    std::optional<std::string> server;

    enum class Take { NotMine, Taken, Error };
    // Reads the option at the command line's position when it is one of these, moving past it and its
    // value. Error, with `error` saying why, when its value is malformed.
    Take take(CommandLine& line, std::string& error);

    // Every word must be one of these options (the program without a window). Nothing, with `error`
    // set, for an unknown option or a malformed value.
    static std::optional<PlayOptions> parse(CommandLine line, std::string& error);

    // The help text's lines on these options.
    static std::string_view optionsHelp();
};

} // namespace sk
