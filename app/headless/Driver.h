#pragma once
// The shared command-line driver: tool commands and headless play, used by every program.

#include <optional>

namespace sk {

// The exit code of a tool command ("level ...", "prefs ..."), or nothing when the arguments name none.
std::optional<int> runToolCommand(int argc, char** argv);

// Runs a tool command, or plays without a window, and returns the exit code.
int runDriver(int argc, char** argv);

} // namespace sk
