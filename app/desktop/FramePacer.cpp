/*
 * Turns a refresh rate into a frame length, about 16.7 ms at 60, and sleeps off what a frame
 * leaves of it.
 */
#include "app/desktop/FramePacer.h"

#include <thread>

namespace sk {

FramePacer::FramePacer(int refreshRate) {
    const int rate = refreshRate >= 20 && refreshRate <= 500 ? refreshRate : 60;
    period_ = std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(1.0 / rate));
}

void FramePacer::wait(Clock::time_point frameStart) const {
    std::this_thread::sleep_until(nextFrameAt(frameStart));
}

} // namespace sk
