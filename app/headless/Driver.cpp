/*
 * Decides what a command line asks for and starts it. runDriver() first offers the arguments to
 * runToolCommand(); when they name no tool, it parses them as play options and then prints a help
 * text or starts headless play. The help texts join fixed lines with the option and command lists
 * that PlayOptions and DriverScript supply.
 */
#include "app/headless/Driver.h"

#include "app/headless/AutoPlay.h"
#include "app/headless/DriverScript.h"
#include "app/headless/PlayDriver.h"
#include "app/headless/PlayOptions.h"
#include "tools/LayoutTool.h"
#include "tools/LevelTool.h"
#include "tools/PrefsTool.h"

#include <cstdio>
#include <cstring>
#include <iostream>
#include <string>
#include <vector>

namespace sk {

// Looks at argv[1] and hands the tool the words after its own name. The tool's result goes back
// unchanged as the exit code.
std::optional<int> runToolCommand(int argc, char** argv) {
    if (argc < 2 || !argv[1])
        return std::nullopt;
    // Must come before the plain "level" test, which would otherwise take "level layout" as well.
    // With no further words the range from argv + 3 to argv + argc is empty.
    if (std::strcmp(argv[1], "level") == 0 && argc >= 3 && argv[2] && std::strcmp(argv[2], "layout") == 0)
        return runLayoutTool(std::vector<std::string>(argv + 3, argv + argc), std::cout, std::cerr);
    if (std::strcmp(argv[1], "level") == 0)
        return runLevelTool(argc - 2, argv + 2);
    if (std::strcmp(argv[1], "prefs") == 0)
        return runPrefsTool(argc - 2, argv + 2);
    if (std::strcmp(argv[1], "autoplay") == 0)
        return AutoPlay::main(argc - 2, argv + 2);
    // An empty result, unlike 0, tells the caller that no tool ran and that the arguments are
    // still to be read.
    return std::nullopt;
}

bool startsWithPlay(int argc, char** argv) {
    return argc >= 2 && argv[1] && std::strcmp(argv[1], "play") == 0;
}

std::string programUsage(std::string_view windowOptions) {
    std::string text =
        "usage: stallkeeper [play] [OPTIONS]           play the game (in a window when there is a display)\n"
        "       stallkeeper play --headless [OPTIONS]  play without a window, driven by commands\n"
        "                                              (stallkeeper play --help lists them)\n"
        "       stallkeeper level check|show ...       level definitions (stallkeeper level --help)\n"
        "       stallkeeper prefs dump [--data-dir D]  what the store holds (stallkeeper prefs --help)\n"
        "       stallkeeper autoplay [OPTIONS]         a bot plays levels and prints the balancing table\n"
        "\n"
        "options:\n";
    text += PlayOptions::optionsHelp();
    text += windowOptions;
    return text;
}

std::string playUsage(std::string_view windowOptions) {
    std::string text =
        "usage: stallkeeper play [OPTIONS]\n"
        "       stallkeeper play --headless [--script FILE] [--seed N] [--data-dir D] [--dev]\n"
        "\n"
        "options:\n";
    text += PlayOptions::optionsHelp();
    text += windowOptions;
    text += "\n"
            "commands, one a line (headless: from --script FILE, checked whole before it runs, or from\n"
            "standard input, whose end means quit; blank lines and lines starting with # are skipped):\n";
    text += DriverScript::commandsHelp();
    text += "\n"
            "Every command that prints answers with exactly one JSON line on standard output. Errors and\n"
            "the game's log go to standard error. A malformed line, or an index or path that names\n"
            "nothing, is reported with its line number and ends the run with exit code 2.\n";
    return text;
}

int runDriver(int argc, char** argv) {
    // Tests whether there is a result, not its value: a tool that returns 0 also ends the program
    // here.
    if (auto rc = runToolCommand(argc, argv))
        return *rc;
    const bool play = startsWithPlay(argc, argv);
    std::string error;
    // Options start after the word "play" at argv[2], or at argv[1] without it.
    const auto options = PlayOptions::parse(CommandLine::fromArgv(argc, argv, play ? 2 : 1), error);
    if (!options) {
        std::fprintf(stderr, "stallkeeper: %s (stallkeeper --help lists the options)\n", error.c_str());
        return 2;
    }
    if (options->help) {
        std::fputs((play ? playUsage("") : programUsage("")).c_str(), stdout);
        return 0;
    }
    return PlayDriver::runHeadless(*options);
}

} // namespace sk
