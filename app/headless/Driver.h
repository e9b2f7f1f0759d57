#pragma once
// The shared command-line driver: tool commands and headless play, used by every program.

namespace sk {

// Runs a tool command or headless play and returns the exit code.
int runDriver(int argc, char** argv);

} // namespace sk
