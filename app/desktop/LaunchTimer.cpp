/*
 * Prints launch milestones to standard error in monotonic milliseconds, with both printers gated
 * by one cached environment switch.
 */
#include "app/desktop/LaunchTimer.h"

#include <cstdio>
#include <cstdlib>
#include <ctime>

namespace sk {

bool LaunchTimer::enabled() {
    // Looked up once, at the first call; a variable set to an empty value still counts as on.
    static const bool on = std::getenv("SK_REPORT_FIRST_FRAME") != nullptr;
    return on;
}

void LaunchTimer::mark(const char* step) {
    if (!enabled())
        return;
    timespec ts{};
    clock_gettime(CLOCK_MONOTONIC, &ts);
    // Seconds and nanoseconds join as milliseconds: 2 s and 500000 ns print as 2000.500.
    std::fprintf(stderr, "launch: %s at monotonic %.3f ms\n", step,
                 double(ts.tv_sec) * 1e3 + double(ts.tv_nsec) / 1e6);
}

void LaunchTimer::firstFrameShown() {
    static bool shown = false;
    if (shown || !enabled())
        return;
    shown = true;
    timespec ts{};
    clock_gettime(CLOCK_MONOTONIC, &ts);
    std::fprintf(stderr, "first frame at monotonic %.3f ms\n",
                 double(ts.tv_sec) * 1e3 + double(ts.tv_nsec) / 1e6);
}

} // namespace sk
