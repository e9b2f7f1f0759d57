#include "app/web/WebApp.h"

#include "app/desktop/GlfwKeys.h"
#include "app/headless/LabelRects.h"
#include "app/headless/ServiceWiring.h"
#include "app/web/PageHooks.h"
#include "engine/backends/web/BrowserConsoleLogSink.h"
#include "engine/backends/web/FetchHttpClient.h"
#include "engine/backends/web/WebAudioDevice.h"
#include "engine/backends/web/WebDeviceFacts.h"
#include "engine/backends/web/WebHaptics.h"
#include "engine/backends/web/WebPlatform.h"
#include "engine/core/Log.h"
#include "engine/services/JsonLinesAnalytics.h"
#include "engine/services/SimulatedAdService.h"
#include "prefabs/GameScene.h"
#include "prefabs/PreviewScene.h"

#include <GLES3/gl3.h>
#include <GLFW/glfw3.h>
#include <emscripten/emscripten.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <optional>

namespace sk {
namespace {

constexpr const char* canvasSelector = "#canvas";
constexpr const char* fontPath = "/assets/DejaVuSans.ttf";
constexpr const char* settingsPath = "/config/settings.json";

// Plain stdio: file streams would add their locale machinery to the download.
std::vector<uint8_t> readFile(const char* path) {
    // Stays empty when the file cannot be opened, so a missing file and an empty one look the same
    // to the caller.
    std::vector<uint8_t> bytes;
    if (std::FILE* f = std::fopen(path, "rb")) {
        uint8_t chunk[16384];
        size_t n;
        // A short read is kept at its real length; only 0, at the end or on an error, stops the
        // loop.
        while ((n = std::fread(chunk, 1, sizeof chunk, f)) > 0)
            bytes.insert(bytes.end(), chunk, chunk + n);
        std::fclose(f);
    }
    return bytes;
}

} // namespace

WebApp::WebApp() = default;

WebApp::~WebApp() {
    // The test driver holds references to the world and the services, so it goes first. After a
    // failed start() services may be unset, which detachServices checks for.
    testDriver_.reset();
    detachServices(services_);
    if (window_)
        glfwDestroyWindow(window_);
}

bool WebApp::start() {
    // The game's lines go to the console as debug messages; standard error (console.warn) stays for
    // emscripten's runtime errors.
    Log::setConsole(false);
    Log::addSink(std::make_shared<BrowserConsoleLogSink>());
    if (!glfwInit()) {
        page::showError("The game could not start its window.");
        return false;
    }
    glfwWindowHint(GLFW_CLIENT_API, GLFW_OPENGL_ES_API);
    glfwWindowHint(GLFW_CONTEXT_VERSION_MAJOR, 3);
    glfwWindowHint(GLFW_CONTEXT_VERSION_MINOR, 0);
    glfwWindowHint(GLFW_DEPTH_BITS, 24);
    // The settings file is packed with the page; the page comes from the reporting server itself, so
    // the reports go to the same origin. Read first: the canvas's pixel ratio comes from it.
    services_.settings = GameSettings::load(settingsPath, "");
    double cssWidth = 0, cssHeight = 0;
    emscripten_get_element_css_size(canvasSelector, &cssWidth, &cssHeight);
    const double ratio = pixelRatio();
    window_ =
        glfwCreateWindow(std::max(1, int(std::lround(cssWidth * ratio))),
                         std::max(1, int(std::lround(cssHeight * ratio))), "Stallkeeper", nullptr, nullptr);
    if (!window_) {
        page::showError("This browser could not open a WebGL 2 context for the game.");
        return false;
    }
    glfwMakeContextCurrent(window_);
    glfwSetWindowUserPointer(window_, this);
    glfwSetKeyCallback(window_, &WebApp::onKey);
    syncCanvasSize();

    font_ = readFile(fontPath);
    if (font_.empty())
        Log::warn(std::string("web: the font ") + fontPath + " is missing; texts will not show");
    std::string error;
    rendererReady_ = renderer_.init(font_, error);
    if (!rendererReady_) {
        page::showError("The game could not draw: " + error);
        return false;
    }

    // Touches are taken here rather than from GLFW, which does not move its cursor on a touch. Handled
    // touches are not passed on, so the page neither scrolls nor zooms and no mouse events follow.
    emscripten_set_touchstart_callback(canvasSelector, this, true, &WebApp::onTouch);
    emscripten_set_touchend_callback(canvasSelector, this, true, &WebApp::onTouch);
    emscripten_set_touchcancel_callback(canvasSelector, this, true, &WebApp::onTouch);
    emscripten_set_touchmove_callback(canvasSelector, this, true, &WebApp::onTouch);
    emscripten_set_mousedown_callback(canvasSelector, this, true, &WebApp::onMouse);
    // A press that leaves the canvas still ends when the button comes up elsewhere.
    emscripten_set_mouseup_callback(EMSCRIPTEN_EVENT_TARGET_WINDOW, this, true, &WebApp::onMouse);
    // Drags go on outside the canvas until the button comes up.
    emscripten_set_mousemove_callback(EMSCRIPTEN_EVENT_TARGET_WINDOW, this, true, &WebApp::onMouse);
    emscripten_set_wheel_callback(canvasSelector, this, true, &WebApp::onWheel);
    emscripten_set_visibilitychange_callback(this, true, &WebApp::onVisibility);
    emscripten_set_webglcontextlost_callback(canvasSelector, this, true, &WebApp::onContextLost);
    emscripten_set_webglcontextrestored_callback(canvasSelector, this, true, &WebApp::onContextRestored);

    // A test page offers the play driver's commands to its tests ("?test"); a player's page has none.
    // Made before the store opens, so its log holds the store's lines (a second tab's copy), as the
    // native driver's does.
    const bool testPage = page::hasSwitch("test");
    if (testPage)
        testDriver_ = std::make_unique<PageDriver>(
            world_, services_,
            [this] {
                tickServices(services_, 1.0f / Time::headlessFrameRate);
                world_.frame(1.0f / Time::headlessFrameRate);
            },
            [this] { lastFrameMs_ = emscripten_get_now(); });

    // The page's audio context is made after the first drawn frame (below): the device only hands it
    // clips and plays, which wait on the page until the context runs.
    AudioDevice::install(std::make_shared<WebAudioDevice>());
    services_.haptics = std::make_shared<WebHaptics>();
    services_.store = openDefaultPrefStore({}, services_.storeCondition);
    services_.developmentBuild = page::hasSwitch("dev");
    services_.http = std::make_shared<FetchHttpClient>();
    services_.device = std::make_unique<WebDeviceFacts>();
    auto ads = std::make_shared<SimulatedAdService>(services_.device.get());
    ads->applySettings(services_.settings);
    services_.ads = std::move(ads);
    // The browser has no data folder: the analytics events go nowhere.
    services_.analytics = std::make_unique<JsonLinesAnalytics>("");
    attachServices(world_, services_);

    // A test page may fix the seed ("?test&seed=7") so its run can be played again.
    const std::optional<uint64_t> testSeed = testPage ? page::switchNumber("seed") : std::nullopt;
    const uint64_t seed = testSeed ? *testSeed : Random::entropySeed();
    world_.random().setSeed(seed);
    // "?preview": the preview scene, as --preview does natively.
    Ref<SceneNode> gameRoot;
    if (page::hasSwitch("preview")) {
        buildPreviewScene(world_);
    } else if (testDriver_) {
        gameRoot = &buildGameScene(world_, services_);
    } else {
        restToBuild_.emplace(world_, services_);
        restToBuild_->buildLoadingScreen();
    }
    if (testDriver_)
        testDriver_->offer(gameRoot, seed);
    // A tab opened in the background starts paused.
    EmscriptenVisibilityChangeEvent visibility{};
    if (emscripten_get_visibility_status(&visibility) == EMSCRIPTEN_RESULT_SUCCESS)
        world_.setPaused(visibility.hidden != 0);
    lastFrameMs_ = emscripten_get_now();
    page::signalReady();
    return true;
}

void WebApp::frame() {
    if (restToBuild_) {
        if (!loadingScreenShown_) {
            // The loading screen alone, before any world frame: the page shows it when this returns.
            syncCanvasSize();
            if (rendererReady_ && !contextLost_)
                renderer_.render(world_, framebufferWidth_, framebufferHeight_);
            loadingScreenShown_ = true;
            return;
        }
        restToBuild_->buildRest();
        restToBuild_.reset();
        // The build is not play time: the first world frame counts from here, as it did from the end
        // of a whole build.
        lastFrameMs_ = emscripten_get_now();
    }
    const double startMs = emscripten_get_now();
    // The world bounds a long gap (a stalled tab) itself.
    const float seconds = float(std::max(0.0, startMs - lastFrameMs_) / 1000.0);
    lastFrameMs_ = startMs;

    syncCanvasSize();
    tickServices(services_, seconds);
    world_.frame(seconds);
    AudioDevice::current().update();
    if (world_.screen().keepsAwake() != keepingAwake_) {
        keepingAwake_ = world_.screen().keepsAwake();
        page::keepScreenAwake(keepingAwake_);
    }
    if (rendererReady_ && !contextLost_) {
        renderer_.render(world_, framebufferWidth_, framebufferHeight_);
        if (linkingPrograms_)
            linkingPrograms_ = renderer_.linkNextProgram();
    }
    if (!audioAsked_) {
        audioAsked_ = true;
        WebAudioDevice::createContext();
    }

    framesRun_ += 1;
    workMs_ += emscripten_get_now() - startMs;
    page::publishFrameStats(framesRun_, workMs_, world_.time().time);
    // A test page learns where the labels and bubbles are, to check that none collide.
    if (testDriver_)
        page::publishLabelRects(labelRectsJson(world_));
}

void WebApp::syncCanvasSize() {
    double cssWidth = 0, cssHeight = 0;
    emscripten_get_element_css_size(canvasSelector, &cssWidth, &cssHeight);
    const double ratio = pixelRatio();
    const int width = std::max(1, int(std::lround(cssWidth * ratio)));
    const int height = std::max(1, int(std::lround(cssHeight * ratio)));
    // The safe area in the framebuffer's pixels, so the HUD keeps its bars' contents inside it.
    const page::SafeArea safe = page::safeArea();
    const float toPixels = cssWidth > 0 ? float(width / cssWidth) : float(ratio);
    world_.setSafeAreaInsets(ScreenInsets{float(safe.top) * toPixels, float(safe.bottom) * toPixels,
                                          float(safe.left) * toPixels, float(safe.right) * toPixels});
    if (width == framebufferWidth_ && height == framebufferHeight_)
        return;
    emscripten_set_canvas_element_size(canvasSelector, width, height);
    framebufferWidth_ = width;
    framebufferHeight_ = height;
    world_.setViewportSize(Vec2(float(width), float(height)));
}

double WebApp::pixelRatio() const {
    return std::min(emscripten_get_device_pixel_ratio(), services_.settings.webMaxPixelRatio);
}

Vec2 WebApp::toFramebuffer(double clientX, double clientY) const {
    const page::CanvasRect rect = page::canvasRect();
    // A canvas without area would mean dividing by zero; the bottom left corner is returned
    // instead.
    if (rect.width <= 0 || rect.height <= 0)
        return Vec2(0);
    // Client coordinates count from the top, the world's from the bottom. With a canvas at (10,
    // 20) of 400 by 300 CSS pixels and an 800 by 600 framebuffer, client (110, 95) is 200 across
    // and 150 down, which gives (200, 450).
    const double x = (clientX - rect.left) / rect.width * framebufferWidth_;
    const double y = (clientY - rect.top) / rect.height * framebufferHeight_;
    return Vec2(float(x), float(framebufferHeight_ - y));
}

void WebApp::press(Vec2 position) {
    lastPointer_ = position;
    world_.input().pointerDown(position);
    page::publishPointerDown(position.x, position.y);
}

void WebApp::release(Vec2 position) {
    lastPointer_ = position;
    world_.input().pointerUp(position);
}

// One finger drives the game: the first to land while no pointer is down, followed by its
// identifier until it lifts. If a second finger lands meanwhile and the first lifts, the second
// still does nothing until it touches anew.
EM_BOOL WebApp::onTouch(int type, const EmscriptenTouchEvent* event, void* self) {
    auto& app = *static_cast<WebApp*>(self);
    for (int i = 0; i < event->numTouches; ++i) {
        const EmscriptenTouchPoint& t = event->touches[i];
        // The event also lists fingers that are down but had no part in it.
        if (!t.isChanged)
            continue;
        const Vec2 at = app.toFramebuffer(double(t.clientX), double(t.clientY));
        if (type == EMSCRIPTEN_EVENT_TOUCHSTART && app.pointer_ == Pointer::None) {
            app.pointer_ = Pointer::Touch;
            app.touchId_ = t.identifier;
            app.press(at);
        } else if (app.pointer_ == Pointer::Touch && t.identifier == app.touchId_) {
            if (type == EMSCRIPTEN_EVENT_TOUCHMOVE) {
                app.lastPointer_ = at;
                app.world_.input().pointerMove(at);
            } else if (type == EMSCRIPTEN_EVENT_TOUCHEND || type == EMSCRIPTEN_EVENT_TOUCHCANCEL) {
                app.pointer_ = Pointer::None;
                // A cancelled touch ends at the last position seen, not at the one in the cancel
                // event.
                app.release(type == EMSCRIPTEN_EVENT_TOUCHEND ? at : app.lastPointer_);
            }
        }
    }
    return EM_TRUE;
}

EM_BOOL WebApp::onMouse(int type, const EmscriptenMouseEvent* event, void* self) {
    auto& app = *static_cast<WebApp*>(self);
    // Browsers report button 0 for moves as well, so this drops only the presses and releases of
    // other buttons.
    if (event->button != 0)
        return EM_FALSE;
    const Vec2 at = app.toFramebuffer(double(event->clientX), double(event->clientY));
    if (type == EMSCRIPTEN_EVENT_MOUSEDOWN) {
        // While a finger holds the pointer, a mouse press is swallowed without reaching the game.
        if (app.pointer_ == Pointer::None) {
            app.pointer_ = Pointer::Mouse;
            app.press(at);
        }
        return EM_TRUE; // no text selection or drag of the canvas
    }
    // Moves without a press are not passed on, so the game sees no hovering.
    if (type == EMSCRIPTEN_EVENT_MOUSEMOVE && app.pointer_ == Pointer::Mouse) {
        app.lastPointer_ = at;
        app.world_.input().pointerMove(at);
        return EM_FALSE;
    }
    // The listener is on the window, so releases of presses that began elsewhere arrive too; the
    // pointer check leaves them out.
    if (type == EMSCRIPTEN_EVENT_MOUSEUP && app.pointer_ == Pointer::Mouse) {
        app.pointer_ = Pointer::None;
        app.release(at);
    }
    return EM_FALSE; // the rest of the page still sees its mouse-ups
}

EM_BOOL WebApp::onWheel(int, const EmscriptenWheelEvent*, void*) {
    return EM_TRUE; // no page zoom (ctrl + wheel, trackpad pinch) over the game
}

EM_BOOL WebApp::onVisibility(int, const EmscriptenVisibilityChangeEvent* event, void* self) {
    auto& app = *static_cast<WebApp*>(self);
    app.world_.setPaused(event->hidden != 0);
    // Restarts the frame clock, so the hidden time does not reach the world as one long gap.
    app.lastFrameMs_ = emscripten_get_now();
    return EM_FALSE;
}

EM_BOOL WebApp::onContextLost(int, const void*, void* self) {
    auto& app = *static_cast<WebApp*>(self);
    Log::warn("web: the WebGL context was lost; drawing stops until it is back");
    app.contextLost_ = true;
    app.renderer_.abandonContext();
    return EM_TRUE; // asks the browser to restore it
}

EM_BOOL WebApp::onContextRestored(int, const void*, void* self) {
    auto& app = *static_cast<WebApp*>(self);
    std::string error;
    app.rendererReady_ = app.renderer_.init(app.font_, error);
    app.linkingPrograms_ = true;
    app.contextLost_ = false;
    if (!app.rendererReady_)
        Log::warn("web: the renderer did not come back with the WebGL context: " + error);
    return EM_TRUE;
}

void WebApp::onKey(GLFWwindow* window, int key, int, int action, int) {
    auto* app = static_cast<WebApp*>(glfwGetWindowUserPointer(window));
    const auto mapped = keyFromGlfw(key);
    if (!app || !mapped)
        return;
    // GLFW_REPEAT matches neither branch, so a held key gives one keyDown.
    if (action == GLFW_PRESS)
        app->world_.input().keyDown(*mapped);
    else if (action == GLFW_RELEASE)
        app->world_.input().keyUp(*mapped);
}

} // namespace sk
