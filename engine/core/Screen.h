#pragma once
// The device screen's settings the game can change: whether it may dim and lock while nobody touches it;
// and whether anybody sees the world's frames at all.

namespace sk {

class Screen {
  public:
    // The screen stays on for as long as the game runs.
    static constexpr int neverSleep = -1;
    // The device's own timeout applies (the start value).
    static constexpr int systemSetting = -2;

    // Seconds without input before the device may let the screen sleep, or one of the two values above.
    // A window or browser backend reads it each frame and keeps the display awake as asked.
    int sleepTimeout() const { return sleepTimeout_; }
    // Zero and values below systemSetting mean nothing sensible and count as systemSetting.
    void setSleepTimeout(int seconds) {
        sleepTimeout_ = seconds > 0 || seconds == neverSleep ? seconds : systemSetting;
    }
    bool keepsAwake() const { return sleepTimeout_ == neverSleep; }

    // Whether the frames are drawn (the start). Headless play turns it off: what only shows (a look's
    // pose, where a label is placed on screen) may then wait until it is drawn or asked for.
    bool drawn() const { return drawn_; }
    void setDrawn(bool drawn) { drawn_ = drawn; }

  private:
    int sleepTimeout_ = systemSetting;
    bool drawn_ = true;
};

} // namespace sk
