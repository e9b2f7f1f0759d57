#include "app/desktop/DesktopApp.h"

#include "app/desktop/FramePacer.h"
#include "app/desktop/GlDriverWarmup.h"
#include "app/desktop/GlfwKeys.h"
#include "app/desktop/LaunchTimer.h"
#include "app/desktop/PointerMapping.h"
#include "app/desktop/ScreenAwake.h"
#include "app/desktop/StderrFilter.h"
#include "app/headless/PlayDriver.h"

#include "app/headless/ServiceWiring.h"
#include "engine/backends/gl/GlRenderer.h"
#include "engine/backends/gl/PngWriter.h"
#include "engine/backends/native/DataFolder.h"
#include "engine/backends/openal/OpenAlAudioDevice.h"
#include "engine/core/Log.h"
#include "engine/core/RecentLogSink.h"
#include "engine/core/World.h"
#include "engine/scene/AudioDevice.h"
#include "engine/scene/SilentAudioDevice.h"
#include "engine/services/CappedFile.h"
#include "engine/services/PlatformServices.h"
#include "prefabs/GameSceneBuilder.h"
#include "prefabs/PreviewScene.h"

#define GLFW_INCLUDE_ES3
#include <GLFW/glfw3.h>
#include <sys/stat.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace sk {

namespace {

constexpr const char* defaultFont = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
// The linked shader programs of the last run, handed back to the driver at the next start.
constexpr std::string_view programCacheName = "gl-programs.bin";
// The font's atlas as the last run baked it, with the bound on what is read back.
constexpr std::string_view fontAtlasName = "font-atlas.bin";
constexpr size_t atlasLimit = size_t(20) << 20;

// The font with a size cap, so a wrong --font (a huge file, a pipe) fails with a message.
bool readFile(const std::string& path, std::vector<uint8_t>& out, std::string& why) {
    std::string bytes;
    if (!CappedFile::read(path, CappedFile::fontLimit, bytes, why))
        return false;
    if (bytes.empty()) {
        why = "the file is empty";
        return false;
    }
    out.assign(bytes.begin(), bytes.end());
    return true;
}

// What names the font file's contents for its kept atlas: its path, size and last change; empty when
// it cannot be looked at (the atlas is then baked and not kept).
std::string fontKey(const std::string& path) {
    struct stat info {};
    if (::stat(path.c_str(), &info) != 0 || !S_ISREG(info.st_mode))
        return {};
    return path + "|" + std::to_string(info.st_size) + "|" + std::to_string(info.st_mtim.tv_sec) + "." +
           std::to_string(info.st_mtim.tv_nsec);
}

// `bytes` written to `path` through a temporary beside it, so a reader never finds half a file; false
// when it cannot be.
bool writeWhole(const std::string& path, const std::string& bytes) {
    if (bytes.empty())
        return false;
    const std::string temporary = path + ".tmp";
    {
        std::ofstream file(temporary, std::ios::binary | std::ios::trunc);
        file.write(bytes.data(), std::streamsize(bytes.size()));
        if (!file.flush()) {
            std::remove(temporary.c_str());
            return false;
        }
    }
    if (std::rename(temporary.c_str(), path.c_str()) != 0) {
        std::remove(temporary.c_str());
        return false;
    }
    return true;
}

// Ctrl+C or a terminate request ends the loop the way closing the window does, so saving still runs.
volatile std::sig_atomic_t stopRequested = 0;
extern "C" void requestStop(int) {
    stopRequested = 1;
}

// What the window's callbacks reach.
struct WindowContext {
    World* world = nullptr;
    bool pauseWhenUnfocused = true;
    // The window's framebuffer size and focus as its events last told: asking the X server for them
    // each frame is a round trip, which waits for the server to take the last frame's picture first.
    glm::ivec2 framebuffer{0};
    bool focused = false;
};

Vec2 pointerPosition(GLFWwindow* window) {
    double x = 0, y = 0;
    glfwGetCursorPos(window, &x, &y);
    glm::ivec2 windowSize(0), framebuffer(0);
    glfwGetWindowSize(window, &windowSize.x, &windowSize.y);
    glfwGetFramebufferSize(window, &framebuffer.x, &framebuffer.y);
    return framebufferPointer(x, y, windowSize, framebuffer);
}

void onMouseButton(GLFWwindow* window, int button, int action, int) {
    auto* ctx = static_cast<WindowContext*>(glfwGetWindowUserPointer(window));
    if (!ctx || button != GLFW_MOUSE_BUTTON_LEFT)
        return;
    const Vec2 p = pointerPosition(window);
    if (action == GLFW_PRESS)
        ctx->world->input().pointerDown(p);
    else if (action == GLFW_RELEASE)
        ctx->world->input().pointerUp(p);
}

void onCursorMove(GLFWwindow* window, double, double) {
    auto* ctx = static_cast<WindowContext*>(glfwGetWindowUserPointer(window));
    // Only drags matter: a touch screen has no hovering pointer.
    if (ctx && glfwGetMouseButton(window, GLFW_MOUSE_BUTTON_LEFT) == GLFW_PRESS)
        ctx->world->input().pointerMove(pointerPosition(window));
}

void onKey(GLFWwindow* window, int key, int, int action, int) {
    auto* ctx = static_cast<WindowContext*>(glfwGetWindowUserPointer(window));
    const auto k = keyFromGlfw(key);
    if (!ctx || !k)
        return;
    if (action == GLFW_PRESS)
        ctx->world->input().keyDown(*k);
    else if (action == GLFW_RELEASE)
        ctx->world->input().keyUp(*k);
}

void onFocus(GLFWwindow* window, int focused) {
    auto* ctx = static_cast<WindowContext*>(glfwGetWindowUserPointer(window));
    if (!ctx)
        return;
    ctx->focused = focused == GLFW_TRUE;
    if (ctx->pauseWhenUnfocused)
        ctx->world->setPaused(!focused);
}

void onFramebufferSize(GLFWwindow* window, int width, int height) {
    if (auto* ctx = static_cast<WindowContext*>(glfwGetWindowUserPointer(window)))
        ctx->framebuffer = glm::ivec2(width, height);
}

void onGlfwError(int code, const char* text) {
    Log::warn("window: GLFW error " + std::to_string(code) + ": " + (text ? text : ""));
}

GLFWwindow* openWindow(int width, int height, bool visible) {
    glfwDefaultWindowHints();
    glfwWindowHint(GLFW_CLIENT_API, GLFW_OPENGL_ES_API);
    glfwWindowHint(GLFW_CONTEXT_VERSION_MAJOR, 3);
    glfwWindowHint(GLFW_CONTEXT_VERSION_MINOR, 0);
    glfwWindowHint(GLFW_RESIZABLE, GLFW_TRUE);
    glfwWindowHint(GLFW_SCALE_TO_MONITOR, GLFW_TRUE);
    glfwWindowHint(GLFW_DEPTH_BITS, 24);
    glfwWindowHint(GLFW_VISIBLE, visible ? GLFW_TRUE : GLFW_FALSE);
    // EGL first: Mesa makes a context through it in about half the time GLX takes, which asks the
    // X server for every frame buffer configuration. GLX where EGL gives no GLES 3.
    glfwWindowHint(GLFW_CONTEXT_CREATION_API, GLFW_EGL_CONTEXT_API);
    if (GLFWwindow* w = glfwCreateWindow(width, height, "Stallkeeper", nullptr, nullptr))
        return w;
    glfwWindowHint(GLFW_CONTEXT_CREATION_API, GLFW_NATIVE_CONTEXT_API);
    return glfwCreateWindow(width, height, "Stallkeeper", nullptr, nullptr);
}

// The framebuffer a window asked for at width x height gets: its size scaled to the monitor like
// the window (GLFW_SCALE_TO_MONITOR). The window manager may still change it.
glm::ivec2 expectedFramebuffer(int width, int height) {
    float sx = 1, sy = 1;
    if (GLFWmonitor* monitor = glfwGetPrimaryMonitor())
        glfwGetMonitorContentScale(monitor, &sx, &sy);
    return glm::ivec2(int(float(width) * sx), int(float(height) * sy));
}

// The world's services attached for the life of the object.
struct AttachedServices {
    AttachedServices(World& world, PlatformServices& services) : services(services) {
        attachServices(world, services);
    }
    ~AttachedServices() { detachServices(services); }
    AttachedServices(const AttachedServices&) = delete;
    AttachedServices& operator=(const AttachedServices&) = delete;
    PlatformServices& services;
};

// GLFW initialised for the life of the object.
struct GlfwSession {
    bool ok = glfwInit() == GLFW_TRUE;
    ~GlfwSession() {
        if (ok)
            glfwTerminate();
    }
};

} // namespace

// What start-up makes for the loop and shutdown, declared in the order it is made, so that on a failed
// start-up it goes in the reverse order, as each part was left.
struct DesktopApp::Running {
    // Started as soon as the window system is up: the driver loads while the font and the scene are made.
    GlDriverWarmup driverWarmup;
    std::unique_ptr<GlRenderer> renderer = std::make_unique<GlRenderer>();
    std::optional<World> world;
    std::optional<AttachedServices> attached;
    uint64_t seed = 0;
    Ref<SceneNode> gameRoot;
    GLFWwindow* window = nullptr;
    WindowContext ctx;
    // Programs nothing has drawn with yet are linked one a frame while this holds.
    bool linkingPrograms = true;
};

int DesktopApp::run() {
    glfwSetErrorCallback(onGlfwError);
    GlfwSession glfw;
    if (!glfw.ok) {
        std::fprintf(stderr, "stallkeeper: cannot start the window system\n");
        return 1;
    }
    LaunchTimer::mark("window system up");
    Running running;
    if (!startUp(running))
        return 1;
    const int exitCode = loop(running);
    shutDown(running);
    return exitCode;
}

bool DesktopApp::startUp(Running& r) {
    // Beside the log: caches of this machine's driver and font, not the player's data.
    const std::string stateFolder = DataFolder::locateState(options_.play.dataDir);
    if (!stateFolder.empty())
        r.renderer->setProgramCacheFile(stateFolder + "/" + std::string(programCacheName));
    // What needs no window (the font, the game) is made while the driver loads; the window's
    // context then finds it loaded. The font's atlas as the last start baked it, when the font file
    // is the same, is taken back rather than baked again.
    {
        const std::string fontPath = options_.fontPath.empty() ? defaultFont : options_.fontPath;
        const std::string key = fontKey(fontPath);
        const std::string atlasPath = stateFolder.empty() || key.empty()
                                          ? std::string()
                                          : stateFolder + "/" + std::string(fontAtlasName);
        std::string kept, why;
        if (atlasPath.empty() || !CappedFile::read(atlasPath, atlasLimit, kept, why) ||
            !r.renderer->prepareBaked(kept, key)) {
            std::vector<uint8_t> font;
            std::string error;
            if (!readFile(fontPath, font, why))
                error = "cannot read the font " + fontPath + ": " + why;
            else if (!r.renderer->prepare(font, error))
                error = "renderer: " + error;
            if (!error.empty()) {
                std::fprintf(stderr, "stallkeeper: %s\n", error.c_str());
                return false;
            }
            if (!atlasPath.empty() && !writeWhole(atlasPath, r.renderer->bakedFont(key)))
                Log::warn("renderer: cannot keep the font's atlas in " + atlasPath);
        }
    }
    LaunchTimer::mark("font baked");

    World& world = r.world.emplace();
    // The preview is built whole, with the services; the game's loading screen needs none.
    if (options_.play.preview)
        openServices(r);
    if (options_.play.seed) {
        r.seed = *options_.play.seed;
        world.random().setSeed(r.seed);
    } else if (!options_.screenshot()) {
        r.seed = Random::entropySeed();
        world.random().setSeed(r.seed);
    }
    // The world's screen is the framebuffer: touches and the overlay are in its pixels. Until the
    // window is there, the one it is asked for; the frames set the one it got.
    world.setViewportSize(Vec2(expectedFramebuffer(options_.width, options_.height)));
    // The game's loading screen is shown before the rest of the scene is built; the preview has none
    // and is built whole.
    GameSceneBuilder game(world, services_);
    if (options_.play.preview) {
        buildPreviewScene(world);
        LaunchTimer::mark("scene built");
    } else {
        game.buildLoadingScreen();
        LaunchTimer::mark("loading screen built");
    }

    r.window = openWindow(options_.width, options_.height, true);
    if (!r.window) {
        std::fprintf(stderr, "stallkeeper: cannot open a window with OpenGL ES 3.0\n");
        return false;
    }
    glfwMakeContextCurrent(r.window);
    r.driverWarmup.finish();
    LaunchTimer::mark("window and context");
    // Timed runs measure the frame itself, not the display's rate.
    glfwSwapInterval(options_.reportFrameTime || options_.screenshot() ? 0 : 1);

    if (std::string error; !r.renderer->init(error)) {
        std::fprintf(stderr, "stallkeeper: renderer: %s\n", error.c_str());
        r.renderer.reset();
        glfwDestroyWindow(r.window);
        r.window = nullptr;
        return false;
    }
    LaunchTimer::mark("renderer ready");

    if (!options_.play.preview) {
        // The loading screen as the first frame, drawn before any world frame (the scene is not all
        // there yet), so that what the game's start-up sees is what a single build gives.
        glm::ivec2 size(0);
        glfwGetFramebufferSize(r.window, &size.x, &size.y);
        if (size.x > 0 && size.y > 0) {
            world.setViewportSize(Vec2(size));
            r.renderer->render(world, size.x, size.y);
            glfwSwapBuffers(r.window);
            LaunchTimer::firstFrameShown();
        }
        openServices(r);
        installSound();
        r.gameRoot = &game.buildRest();
        LaunchTimer::mark("scene built");
    } else {
        installSound();
    }

    // A script is driven whatever the focus: its frames always advance.
    r.ctx = WindowContext{&world, !options_.keepRunningUnfocused && !options_.screenshot() &&
                                      !options_.reportFrameTime && !script_};
    GLFWwindow* window = r.window;
    glfwSetWindowUserPointer(window, &r.ctx);
    glfwSetMouseButtonCallback(window, onMouseButton);
    glfwSetCursorPosCallback(window, onCursorMove);
    glfwSetKeyCallback(window, onKey);
    glfwSetWindowFocusCallback(window, onFocus);
    glfwSetFramebufferSizeCallback(window, onFramebufferSize);
    // Asked once; the callbacks keep them from here on.
    glfwGetFramebufferSize(window, &r.ctx.framebuffer.x, &r.ctx.framebuffer.y);
    r.ctx.focused = glfwGetWindowAttrib(window, GLFW_FOCUSED) == GLFW_TRUE;
    world.setViewportSize(Vec2(r.ctx.framebuffer));
    return true;
}

void DesktopApp::installSound() {
    // A screenshot needs no sound, nor a muted game (nothing turns its sound back on); everything
    // else gets the real device when there is one. A machine without one gets the game's single
    // line about it, not the drivers' own. Installed before the game's sound set is made, which
    // synthesises samples only for a device that can be heard.
    std::shared_ptr<AudioDevice> audio;
    if (options_.screenshot() || options_.mute) {
        audio = std::make_shared<SilentAudioDevice>();
    } else {
        StderrFilter quiet(StderrFilter::notAudioDriverNoise);
        audio = OpenAlAudioDevice::create();
    }
    AudioDevice::install(audio);
    AudioDevice::current().setMuted(options_.mute);
    LaunchTimer::mark("sound ready");
}

void DesktopApp::openServices(Running& r) {
    if (openServices_) {
        openServices_(services_);
        openServices_ = nullptr;
    }
    r.attached.emplace(*r.world, services_);
}

int DesktopApp::loop(Running& r) {
    int exitCode = 0;
    World& world = *r.world;
    GLFWwindow* window = r.window;
    GlRenderer& renderer = *r.renderer;
    WindowContext& ctx = r.ctx;
    auto framebufferSize = [&] { return ctx.framebuffer; };

    ScreenAwake awake;
    const GLFWvidmode* mode = glfwGetVideoMode(glfwGetPrimaryMonitor());
    const FramePacer pacer(mode ? mode->refreshRate : 0);
    using Clock = FramePacer::Clock;
    const auto began = Clock::now();
    // After the world's frame: sound, the screen sleep setting, drawing.
    auto present = [&](glm::ivec2 size) {
        AudioDevice::current().update();
        awake.update(world.screen().keepsAwake(), ctx.focused,
                     std::chrono::duration<double>(Clock::now() - began).count());
        renderer.render(world, size.x, size.y);
    };
    // After each shown frame: one program the level will draw with is linked while the loading
    // screen shows, instead of in the level's first frame.
    auto swapped = [&] {
        glfwSwapBuffers(window);
        LaunchTimer::firstFrameShown();
        if (r.linkingPrograms)
            r.linkingPrograms = renderer.linkNextProgram();
    };
    if (!options_.screenshot()) {
        std::signal(SIGINT, requestStop);
        std::signal(SIGTERM, requestStop);
    }

    if (options_.screenshot() && !script_) {
        // Simulated time at a fixed 1/60 s a frame, whatever the machine's speed. Every frame is
        // drawn, as in a real run (pictures uploaded early and changed later show their latest
        // state); the last one is read back before it is shown.
        const long frames = std::lround(options_.after * Time::headlessFrameRate);
        glm::ivec2 size = framebufferSize();
        for (long i = 0; i < frames; ++i) {
            glfwPollEvents();
            size = framebufferSize();
            world.setViewportSize(Vec2(size));
            tickServices(services_, 1.0f / Time::headlessFrameRate);
            world.frame(1.0f / Time::headlessFrameRate);
            renderer.render(world, size.x, size.y);
            if (i + 1 < frames)
                swapped();
        }
        if (frames == 0)
            renderer.render(world, size.x, size.y);
        std::vector<uint8_t> pixels;
        if (!renderer.readPixels(size.x, size.y, pixels)) {
            std::fprintf(stderr, "stallkeeper: cannot read the screen back\n");
            exitCode = 1;
        } else if (!writePng(options_.screenshotPath, size.x, size.y, pixels)) {
            std::fprintf(stderr, "stallkeeper: cannot write %s\n", options_.screenshotPath.c_str());
            exitCode = 1;
        } else {
            std::printf("screenshot %s (%d x %d) after %.2f s\n", options_.screenshotPath.c_str(), size.x,
                        size.y, options_.after);
        }
    } else if (script_) {
        auto log = std::make_shared<RecentLogSink>();
        Log::addSink(log);
        bool closed = false;
        // One frame of 1/60 s of simulated time, shown at the display's rate so it can be watched.
        auto step = [&] {
            const auto start = Clock::now();
            glfwPollEvents();
            if (glfwWindowShouldClose(window) || stopRequested) {
                closed = true;
                return;
            }
            const glm::ivec2 size = framebufferSize();
            world.setViewportSize(Vec2(size));
            tickServices(services_, 1.0f / Time::headlessFrameRate);
            world.frame(1.0f / Time::headlessFrameRate);
            if (size.x > 0 && size.y > 0) {
                present(size);
                swapped();
            }
            // Pictures are made as fast as the machine draws; a watched script keeps the display's rate.
            if (!options_.screenshot())
                pacer.wait(start);
        };
        PlayDriver driver(world, services_, r.gameRoot, r.seed, log, step);
        driver.setStopCheck([&] { return closed; });
        driver.setScreenshotTaker(
            [&](const std::string& path, std::string& error) { return savePicture(r, path, error); });
        exitCode = driver.runScript(*script_);
        if (exitCode == 0 && !closed && options_.screenshot()) {
            if (std::string error; !savePicture(r, options_.screenshotPath, error)) {
                std::fprintf(stderr, "stallkeeper: %s\n", error.c_str());
                exitCode = 1;
            } else {
                std::printf("screenshot %s at the script's end\n", options_.screenshotPath.c_str());
            }
        }
        Log::removeSink(log);
    } else {
        auto last = Clock::now();
        std::vector<double> frameMs;
        long frameCount = 0;
        while (!glfwWindowShouldClose(window) && !stopRequested) {
            glfwPollEvents();
            const auto now = Clock::now();
            // The first frame has no previous one: it counts as one display frame.
            const float dt = frameCount == 0 ? 1.0f / 60 : std::chrono::duration<float>(now - last).count();
            last = now;
            const glm::ivec2 size = framebufferSize();
            if (size.x <= 0 || size.y <= 0) {
                // Minimised: nothing to draw; do not spin.
                awake.update(false, false, 0);
                glfwWaitEventsTimeout(0.1);
                last = Clock::now();
                continue;
            }
            world.setViewportSize(Vec2(size));
            tickServices(services_, dt);
            world.frame(dt);
            if (frameCount == 0)
                LaunchTimer::mark("first world frame");
            present(size);
            if (options_.reportFrameTime) {
                glFinish(); // count the drawing itself, not just handing it over
                frameMs.push_back(std::chrono::duration<double, std::milli>(Clock::now() - now).count());
            }
            // For measuring launch time, the first swap (the preview's; the game's came before the
            // loop) is reported on the monotonic clock the launcher reads too.
            swapped();
            ++frameCount;
            if (options_.frames > 0 && frameCount >= options_.frames)
                break;
            // Timed runs measure the frame itself, unthrottled.
            if (!options_.reportFrameTime)
                pacer.wait(now);
        }
        if (options_.reportFrameTime && !frameMs.empty()) {
            std::vector<double> sorted = frameMs;
            std::sort(sorted.begin(), sorted.end());
            double sum = 0;
            for (double v : frameMs)
                sum += v;
            const glm::ivec2 size = framebufferSize();
            std::printf("frames %zu at %d x %d: mean %.3f ms, median %.3f ms, 95%% %.3f ms, 99%% %.3f "
                        "ms, max %.3f ms\n",
                        frameMs.size(), size.x, size.y, sum / double(frameMs.size()),
                        sorted[sorted.size() / 2],
                        sorted[std::min(sorted.size() - 1, sorted.size() * 95 / 100)],
                        sorted[std::min(sorted.size() - 1, sorted.size() * 99 / 100)], sorted.back());
        }
    }
    return exitCode;
}

bool DesktopApp::savePicture(Running& r, const std::string& path, std::string& error) {
    // Drawn again without a frame passing, and read back before anything is shown.
    const glm::ivec2 size = r.ctx.framebuffer;
    r.renderer->render(*r.world, size.x, size.y);
    std::vector<uint8_t> pixels;
    if (!r.renderer->readPixels(size.x, size.y, pixels)) {
        error = "cannot read the screen back";
        return false;
    }
    if (!writePng(path, size.x, size.y, pixels)) {
        error = "cannot write " + path;
        return false;
    }
    return true;
}

void DesktopApp::shutDown(Running& r) {
    if (flush_)
        flush_();
    glfwSetWindowUserPointer(r.window, nullptr);
    // The services let go before the world, the world before the sound, the renderer and the window.
    r.attached.reset();
    r.world.reset();
    AudioDevice::install(nullptr);
    r.renderer.reset(); // its GL objects go while the context still exists
    glfwDestroyWindow(r.window);
    r.window = nullptr;
}

} // namespace sk
