#pragma once
// A short run of the engine without a window, printed: what `scripts/play` shows until the game exists.

namespace sk {

int runHeadlessDemo(int argc, char** argv);

} // namespace sk
