#pragma once
// Keeps the window loop to the display's rate where swapping buffers does not wait for the display
// (virtual displays, some drivers), so that the loop does not spin.

#include <chrono>

namespace sk {

class FramePacer {
  public:
    using Clock = std::chrono::steady_clock;

    // `refreshRate`: the display's frames per second as the window system reports it; an unknown or
    // implausible value (0 under some virtual displays) counts as 60.
    explicit FramePacer(int refreshRate);

    Clock::duration period() const { return period_; }
    // When the frame that began at `frameStart` may give way to the next one. A swap that waited for
    // the display has used up the period already, so this costs nothing there.
    Clock::time_point nextFrameAt(Clock::time_point frameStart) const { return frameStart + period_; }
    // Sleeps until nextFrameAt(frameStart).
    void wait(Clock::time_point frameStart) const;

  private:
    Clock::duration period_;
};

} // namespace sk
