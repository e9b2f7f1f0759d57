#pragma once
// The play driver offered to a test page ("?test"): window.stallkeeper.command runs one driver command
// in the page and answers its JSON line; window.stallkeeper.aim tells where on the page to touch a
// stall, spot, finish, HUD button or the ad's close button, so a test can touch it as a finger would.

#include "app/headless/GameProbe.h"
#include "app/headless/PlayDriver.h"
#include "engine/core/Ref.h"

#include <cstdint>
#include <cstdio>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

namespace sk {

class World;
class SceneNode;
class RecentLogSink;
struct PlatformServices;

class PageDriver {
  public:
    // Made before the game scene, so the "log" command has the scene's start-up lines too. `step` runs
    // one frame of 1/60 s of the game (no drawing); `settled` is called after each command (the page's
    // frame clock starts again from now, so the time a command took is not played again).
    PageDriver(World& world, PlatformServices& services, PlayDriver::FrameStep step,
               std::function<void()> settled);
    ~PageDriver();
    PageDriver(const PageDriver&) = delete;
    PageDriver& operator=(const PageDriver&) = delete;

    // Once the scene is built (`gameRoot`: what the game scene builder returned, null for the
    // preview): puts window.stallkeeper on the page. Call once, and only on a test page.
    void offer(Ref<SceneNode> gameRoot, uint64_t seed);

    // One command line: true with its JSON answer ("" when it prints none); false with why when it is
    // malformed, names nothing that exists, or would end the program (quit, crash).
    bool command(std::string_view line, std::string& answer, std::string& error);
    // Where to touch "stall I [price|video]", "spot I [price|video]", "finish", "button PATH" or
    // "ad close": {"status": "aimed", "css": [x, y] (client CSS pixels), "pixel": [x, y] (framebuffer,
    // from the top left, as "tap X Y" takes)}, or {"status": "hidden"|"offscreen", "why": ...}. False
    // with why for a malformed target or an index the level does not have.
    bool aim(std::string_view target, std::string& answer, std::string& error);

  private:
    World& world_;
    PlatformServices& services_;
    PlayDriver::FrameStep step_;
    std::function<void()> settled_;
    std::shared_ptr<RecentLogSink> log_;
    // The driver's answers are written here (a stream over `written_`).
    std::string written_;
    std::FILE* out_ = nullptr;
    std::unique_ptr<PlayDriver> driver_;
    std::unique_ptr<GameProbe> probe_;
};

} // namespace sk
