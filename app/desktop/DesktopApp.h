#pragma once
// The game in a desktop window: GLFW with a GLES 3 context, the engine's frame loop, drawing, sound.

#include "app/desktop/DesktopOptions.h"

#include <functional>

namespace sk {

class World;

class DesktopApp {
  public:
    explicit DesktopApp(DesktopOptions options) : options_(std::move(options)) {}

    // Fills the world before the first frame (the preview scene unless set).
    void setSceneBuilder(std::function<void(World&)> build) { build_ = std::move(build); }
    // Runs when the loop ends (window closed, frames done), before anything is torn down: the place to
    // save what must survive.
    void setFlushHook(std::function<void()> flush) { flush_ = std::move(flush); }

    // Opens the window and runs until it closes, or takes the screenshot or the timed frames the
    // options ask for. The process exit code; failures are printed on standard error.
    int run();

  private:
    DesktopOptions options_;
    std::function<void(World&)> build_;
    std::function<void()> flush_;
};

} // namespace sk
