#pragma once
// The game in a desktop window: GLFW with a GLES 3 context, the engine's frame loop, drawing, sound.

#include "app/desktop/DesktopOptions.h"
#include "app/headless/DriverScript.h"

#include <functional>
#include <optional>

namespace sk {

struct PlatformServices;

class DesktopApp {
  public:
    // `services` must outlive run().
    DesktopApp(DesktopOptions options, PlatformServices& services)
        : options_(std::move(options)), services_(services) {}

    // Fills the services the constructor was given, called once the loading screen's first frame is
    // shown (it needs none; the preview's scene does, and is built after it). Without it the services
    // are taken as filled already.
    void setServiceOpener(std::function<void(PlatformServices&)> open) { openServices_ = std::move(open); }
    // Runs the play driver's commands in the window instead of taking the player's input, each frame
    // of 1/60 s drawn and shown at the display's rate; the window closes when they end.
    void setScript(DriverScript script) { script_ = std::move(script); }
    // Runs when the loop ends (window closed, frames done), before anything is torn down: the place to
    // save what must survive.
    void setFlushHook(std::function<void()> flush) { flush_ = std::move(flush); }

    // Opens the window, builds the game (or the preview) and runs until the window closes, or takes the
    // screenshot, the timed frames or the script the options ask for. The process exit code; failures
    // are printed on standard error.
    int run();

  private:
    // What start-up makes and the loop and shutdown use (DesktopApp.cpp).
    struct Running;
    // The font, the world and its loading screen (while the GL driver loads), then the window and its
    // context, the renderer, the first frame, the services and the rest of the scene, sound and the
    // window's callbacks. False, with the reason printed, when a step fails.
    bool startUp(Running& running);
    // The sound device the options ask for, installed as the current one.
    void installSound();
    // Fills the services (setServiceOpener) and attaches them to the world.
    void openServices(Running& running);
    // The screenshot, the script or the player's frames, until the window closes or they end; the exit
    // code.
    int loop(Running& running);
    // The flush hook, then everything start-up made, in reverse order.
    void shutDown(Running& running);
    // What the screen shows now, drawn and saved as a PNG at `path`; false with `error` when it cannot.
    bool savePicture(Running& running, const std::string& path, std::string& error);

    DesktopOptions options_;
    PlatformServices& services_;
    std::optional<DriverScript> script_;
    std::function<void()> flush_;
    std::function<void(PlatformServices&)> openServices_;
};

} // namespace sk
