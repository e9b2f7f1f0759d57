#pragma once
// Keeps the display from dimming or locking while the game asks for it and its window has focus.

namespace sk {

class ScreenAwake {
  public:
    ScreenAwake() = default;
    // Lets the display sleep again.
    ~ScreenAwake();
    ScreenAwake(const ScreenAwake&) = delete;
    ScreenAwake& operator=(const ScreenAwake&) = delete;

    // Once a frame: `wanted` is the game's setting (Screen::keepsAwake), `now` a clock in seconds.
    // Where the system offers no way to keep the display awake this logs that once and does nothing.
    void update(bool wanted, bool focused, double now);

  private:
    void release();

    void* display_ = nullptr; // the X11 connection, opened when first needed
    bool triedDisplay_ = false;
    bool suspended_ = false;  // the screen saver is suspended for us
    double lastReset_ = -1e9; // when the idle timer was last reset (without the suspend call)
    bool reported_ = false;   // "not supported" has been logged
};

} // namespace sk
