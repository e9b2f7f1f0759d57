#pragma once
// The shared command-line driver of every program: tool commands, help texts and headless play.

#include <optional>
#include <string>
#include <string_view>

namespace sk {

// The exit code of a tool command ("level ...", "prefs ..."), or nothing when the arguments name none.
std::optional<int> runToolCommand(int argc, char** argv);

// The help of the whole program and of "play". `windowOptions` holds the help lines of the options
// only a window program has ("" for none).
std::string programUsage(std::string_view windowOptions);
std::string playUsage(std::string_view windowOptions);

// Whether the arguments start with the command word "play" (which changes nothing but the help shown).
bool startsWithPlay(int argc, char** argv);

// The program without a window: a tool command, a help text, or headless play. The exit code (2 for
// an unknown option or a malformed one).
int runDriver(int argc, char** argv);

} // namespace sk
