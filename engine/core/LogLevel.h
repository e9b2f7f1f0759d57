#pragma once
// How much a log line matters: what decides which sinks see it (a window program's terminal gets
// warnings and errors only, its log file everything).

#include <cstdint>

namespace sk {

enum class LogLevel : uint8_t {
    // What the game did: taps, set-ups, replies, saves.
    info,
    // Something failed, was lost or refused, and the game went on without it.
    warning,
    // The program's own misuse (a failed check): a fault to mend, not a condition of the machine.
    error,
};

} // namespace sk
