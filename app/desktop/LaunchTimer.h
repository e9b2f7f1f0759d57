#pragma once
// Launch timing for measuring start-up: with SK_REPORT_FIRST_FRAME set, each step of the launch logs
// the monotonic clock the launcher reads too.

namespace sk {

class LaunchTimer {
  public:
    // Logs "launch: <step> at monotonic N ms" on standard error when the switch is set.
    static void mark(const char* step);
    // Logs "first frame at monotonic N ms" once, at the first call after the first swap, when the
    // switch is set.
    static void firstFrameShown();
    // Whether the switch is set.
    static bool enabled();
};

} // namespace sk
