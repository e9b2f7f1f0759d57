#pragma once
// The game in a browser tab: the canvas and its WebGL2 context, touch, mouse and keys, the frame loop
// driven by the page's animation frames, and the game's services (the store over localStorage).

#include "app/web/PageDriver.h"
#include "engine/backends/gl/GlRenderer.h"
#include "engine/core/World.h"
#include "engine/services/PlatformServices.h"
#include "prefabs/GameSceneBuilder.h"

#include <emscripten/html5.h>

#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

struct GLFWwindow;

namespace sk {

class WebApp {
  public:
    WebApp();
    ~WebApp();
    WebApp(const WebApp&) = delete;
    WebApp& operator=(const WebApp&) = delete;

    // Opens the window, the renderer, sound and the store and builds the scene. False (the page shows
    // why) when the program cannot run.
    bool start();
    // One animation frame: the world's frame for the real time passed, then drawing.
    void frame();

  private:
    static EM_BOOL onTouch(int type, const EmscriptenTouchEvent* event, void* self);
    static EM_BOOL onMouse(int type, const EmscriptenMouseEvent* event, void* self);
    static EM_BOOL onWheel(int type, const EmscriptenWheelEvent* event, void* self);
    static EM_BOOL onVisibility(int type, const EmscriptenVisibilityChangeEvent* event, void* self);
    static EM_BOOL onContextLost(int type, const void* reserved, void* self);
    static EM_BOOL onContextRestored(int type, const void* reserved, void* self);
    static void onKey(GLFWwindow* window, int key, int scancode, int action, int mods);

    // Keeps the canvas's backing store at its CSS size times the device pixel ratio.
    void syncCanvasSize();
    // The device's pixel ratio, capped by the settings' webMaxPixelRatio.
    double pixelRatio() const;
    // A point in the page's client coordinates (CSS pixels) as framebuffer pixels, origin bottom left.
    Vec2 toFramebuffer(double clientX, double clientY) const;
    void press(Vec2 position);
    void release(Vec2 position);

    // Before the world: it outlives the game, which reaches its services.
    PlatformServices services_;
    World world_;
    GlRenderer renderer_;
    std::vector<uint8_t> font_;
    GLFWwindow* window_ = nullptr;
    int framebufferWidth_ = 0;
    int framebufferHeight_ = 0;
    bool rendererReady_ = false;
    bool contextLost_ = false;
    double lastFrameMs_ = 0;
    bool keepingAwake_ = false;
    // Whether the page has been asked to make its audio context (after the first drawn frame).
    bool audioAsked_ = false;
    // Programs nothing has drawn with yet are linked one a frame while this holds (the loading screen).
    bool linkingPrograms_ = true;

    // The one pointer the game follows: the first touch down, or the left mouse button.
    enum class Pointer { None, Touch, Mouse };
    Pointer pointer_ = Pointer::None;
    long touchId_ = -1;
    Vec2 lastPointer_{0};

    double framesRun_ = 0;
    double workMs_ = 0;

    // A test page's driver ("?test"); none on a player's page. After the world, which it reaches.
    std::unique_ptr<PageDriver> testDriver_;
    // A player's page shows the loading screen in its first frame and builds the rest of the game in
    // the next, before that frame's world frame; empty once built (and for test and preview pages,
    // which are built whole).
    std::optional<GameSceneBuilder> restToBuild_;
    bool loadingScreenShown_ = false;
};

} // namespace sk
