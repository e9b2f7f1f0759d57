/*
 * Plays commands against a world, from a checked script or line by line from a stream. Both loops
 * hand each command to run, which either lets the play go on or returns the exit code that ends
 * it. Frames advance only through the step callback given to the constructor, so the owner decides
 * what one frame includes. Answers go to the sink or the output stream, while complaints go to
 * stderr with the command's line number. The headless entry point sets up the log, services, world
 * and driver in the order their lifetimes need.
 */
#include "app/headless/PlayDriver.h"

#include "app/headless/DriverInput.h"
#include "app/headless/NativeServices.h"
#include "app/headless/ServiceWiring.h"
#include "engine/core/Log.h"
#include "engine/core/RecentLogSink.h"
#include "engine/core/World.h"
#include "engine/scene/MeshBuilder.h"
#include "engine/services/PlatformServices.h"
#include "engine/services/SimulatedAdService.h"
#include "engine/ui/UIButton.h"
#include "engine/ui/UIEventSystem.h"
#include "engine/ui/UIRect.h"
#include "prefabs/GameScene.h"
#include "prefabs/PreviewScene.h"
#include "prefabs/ScreenLabelPlacement.h"

#include <unistd.h>

namespace sk {

namespace {

using Json = nlohmann::ordered_json;
using Command = DriverScript::Command;

// The switch has no default, so a compiler can warn when a new object is added without a word
// here.
std::string_view objectWord(TapObject object) {
    switch (object) {
    case TapObject::Stall:
        return "stall";
    case TapObject::Spot:
        return "spot";
    case TapObject::Finish:
        return "finish";
    }
    return "";
}

// Log and store texts are bytes: invalid UTF-8 is shown replaced rather than stopping the line.
std::string dumpLine(const Json& j) {
    // The -1 keeps the text on one line, which a reader taking one answer per line depends on; the
    // strict handler that is the library's default would throw on invalid UTF-8.
    return j.dump(-1, ' ', false, Json::error_handler_t::replace);
}

} // namespace

// The world and the services are kept by reference and the stream as a plain pointer, so all three
// must outlive the driver. The log may be null.
PlayDriver::PlayDriver(World& world, PlatformServices& services, Ref<SceneNode> gameRoot, uint64_t seed,
                       std::shared_ptr<RecentLogSink> log, FrameStep step, std::FILE* out)
    : world_(world), services_(services), probe_(world, gameRoot), seed_(seed), log_(std::move(log)),
      step_(std::move(step)), out_(out) {}

// The stop is checked before each step, so one requested during a long wait ends it at the next
// frame. A count of zero or less runs nothing.
void PlayDriver::frames(long count) {
    for (long i = 0; i < count && !stopped(); ++i)
        step_();
}

// Press and release each get a frame of their own, so the game sees the pointer down before it
// sees it up; one tap therefore costs two frames. The point is in the engine's coordinates,
// counted from the bottom left.
void PlayDriver::touch(Vec2 point) {
    world_.input().pointerDown(point);
    step_();
    world_.input().pointerUp(point);
    step_();
}

void PlayDriver::answer(const Json& line) {
    answerText(dumpLine(line));
}

// Text and newline are joined first so that they go out in one write. A sink receives the newline
// too and replaces the stream entirely.
void PlayDriver::answerText(std::string_view text) {
    answerLine_.assign(text);
    answerLine_ += '\n';
    if (sink_) {
        sink_(answerLine_);
        return;
    }
    std::fwrite(answerLine_.data(), 1, answerLine_.size(), out_);
    // Flushed per answer, so a program waiting at the other end of a pipe gets its reply before it
    // sends the next command.
    std::fflush(out_);
}

void PlayDriver::report(const Command& command, const std::string& text) const {
    std::fprintf(stderr, "play: line %d: %s\n", command.line, text.c_str());
}

// Integers stay JSON numbers and other values are read as strings. Without a store the answer is
// an empty object.
Json PlayDriver::prefsJson() const {
    Json j = Json::object();
    if (!services_.store)
        return j;
    for (const std::string& key : services_.store->keys()) {
        if (services_.store->isInt(key))
            j[key] = services_.store->getInt(key);
        else
            j[key] = services_.store->getString(key);
    }
    return j;
}

// An index that does not exist is a mistake in the command and ends the play with 2. A target that
// is hidden or off the screen depends on the moment in the game, so it is only reported, and no
// frame runs.
std::optional<int> PlayDriver::tapObject(const Command& command) {
    const TapAim aim = probe_.tapTarget(command.object, command.index, command.part);
    // Built by appending: GCC 12 warns falsely (-Wrestrict) on " " + std::string.
    std::string what = std::string("tap ").append(objectWord(command.object));
    if (command.object != TapObject::Finish)
        what.append(" ").append(std::to_string(command.index));
    switch (aim.status) {
    case TapAim::Status::Aimed:
        touch(aim.point);
        return std::nullopt;
    case TapAim::Status::NoSuchIndex:
        report(command, what + ": " + aim.why);
        return 2;
    case TapAim::Status::Hidden:
    case TapAim::Status::OffScreen:
        report(command, what + ": " + aim.why + "; nothing tapped");
        return std::nullopt;
    }
    return std::nullopt;
}

// A missing HUD or a hidden button is reported and the play goes on; a wrong path or a node that
// is no button ends it with 2. The button check comes before the visibility check, so a wrong node
// fails even while it is hidden.
std::optional<int> PlayDriver::tapButton(const Command& command) {
    const std::string what = "tap button " + command.path;
    SceneNode* hud = probe_.hudRoot();
    if (!hud) {
        report(command, what + ": there is no HUD yet; nothing tapped");
        return std::nullopt;
    }
    SceneNode* node = hud->find(command.path);
    if (!node) {
        report(command, what + ": no node at that path below the HUD root \"" + hud->name() + "\"");
        return 2;
    }
    const UIRect* rect = node->getComponent<UIRect>();
    if (!node->getComponent<UIButton>() || !rect) {
        report(command, what + ": that node is not a button");
        return 2;
    }
    if (!node->activeInHierarchy()) {
        report(command, what + ": the button is hidden; nothing tapped");
        return std::nullopt;
    }
    const Vec2 centre = rect->screenRect().center();
    // The touch takes the player's path: whatever lies on top at that point gets it.
    const SceneNode* top = world_.ui().hitTest(centre);
    // A child of the button on top, such as its caption, counts as the button itself. The message
    // is only a warning: the touch is sent either way.
    if (top && top != node && !top->isChildOf(*node))
        report(command, what + ": \"" + top->name() + "\" lies over the button's centre and takes the touch");
    touch(centre);
    return std::nullopt;
}

// Does not leave the process: the 0 travels back through run and the loops as the exit code, so
// the caller can still tear down.
int PlayDriver::quit() {
    std::fflush(out_);
    std::fflush(stderr);
    return 0;
}

// An empty result means go on. Zero cannot serve for that, because it is the exit code of a normal
// quit.
std::optional<int> PlayDriver::run(const Command& command) {
    switch (command.kind) {
    case Command::Kind::Wait:
        frames(command.frames);
        return std::nullopt;
    case Command::Kind::Key:
        world_.input().tapKey(command.key);
        step_();
        return std::nullopt;
    case Command::Kind::Hold:
        // The release gets no frame of its own, so it is first seen in a frame run by a later
        // command. It is sent even when a stop cuts the hold short.
        world_.input().keyDown(command.key);
        frames(command.frames);
        world_.input().keyUp(command.key);
        return std::nullopt;
    case Command::Kind::TapPoint: {
        const Vec2 screen = world_.viewportSize();
        // A point exactly on the right or bottom edge still passes.
        if (command.point.x > screen.x || command.point.y > screen.y) {
            report(command, "tap: the point is off the " + std::to_string(int(screen.x)) + " x " +
                                std::to_string(int(screen.y)) + " screen");
            return 2;
        }
        // Written from the top left, as in a screenshot; the engine counts from the bottom left.
        touch(Vec2(command.point.x, screen.y - command.point.y));
        return std::nullopt;
    }
    case Command::Kind::TapObject:
        return tapObject(command);
    case Command::Kind::TapButton:
        return tapButton(command);
    case Command::Kind::State:
        // The bubbles' places in the line are the placement pass's, which may wait for a reader.
        if (auto* placement = world_.subsystem<ScreenLabelPlacement>())
            placement->refresh();
        // The text belongs to the probe and lasts until its next call; answerText copies it before
        // anything else can ask for a state.
        answerText(probe_.stateLine(seed_));
        // The next one's "sound.last" starts after what this one listed.
        probe_.markSoundsReported();
        return std::nullopt;
    case Command::Kind::Prefs:
        answer(prefsJson());
        return std::nullopt;
    case Command::Kind::Log: {
        // Without a log sink the answer is still complete: an empty list and 0 dropped.
        Json lines = Json::array();
        uint64_t dropped = 0;
        if (log_) {
            RecentLogSink::Taken taken = log_->take();
            for (std::string& l : taken.lines)
                lines.push_back(std::move(l));
            dropped = taken.dropped;
        }
        answer(Json{{"log", std::move(lines)}, {"dropped", dropped}});
        return std::nullopt;
    }
    case Command::Kind::Sent:
        answer(probe_.sentJson());
        return std::nullopt;
    case Command::Kind::NetOn:
    case Command::Kind::NetOff:
        // Both commands share this branch; the override is true for NetOn and false for NetOff.
        if (!services_.device) {
            report(command, "net: this run has no device facts; nothing changed");
            return std::nullopt;
        }
        services_.device->setOnlineOverride(command.kind == Command::Kind::NetOn);
        return std::nullopt;
    case Command::Kind::NetWait:
        // Real time, between frames: the replies' handlers run inside, as they would between two frames.
        if (services_.http && !services_.http->settle(netWaitMs))
            report(command,
                   "net wait: requests still unanswered after " + std::to_string(netWaitMs / 1000) + " s");
        return std::nullopt;
    case Command::Kind::AdComplete:
    case Command::Kind::AdSkip:
    case Command::Kind::AdFail: {
        // The cast gives null when there is no ad service or it is another kind, which is then
        // reported like a missing ad. Otherwise exactly one of the three calls is made.
        auto* ads = dynamic_cast<SimulatedAdService*>(services_.ads.get());
        const bool done = ads && (command.kind == Command::Kind::AdComplete ? ads->complete()
                                  : command.kind == Command::Kind::AdSkip   ? ads->skip()
                                                                            : ads->fail());
        if (!done)
            report(command, "ad: no ad on screen; nothing done");
        return std::nullopt;
    }
    case Command::Kind::Screenshot: {
        if (!screenshot_) {
            report(command, "screenshot: only the window program saves pictures; none saved");
            return std::nullopt;
        }
        std::string error;
        // A picture that was asked for and could not be saved ends the play with 1, whereas a
        // program without the callback just goes on.
        if (!screenshot_(command.path, error)) {
            report(command, "screenshot: " + error);
            return 1;
        }
        return std::nullopt;
    }
    case Command::Kind::Quit:
        return quit();
    case Command::Kind::Crash:
        // A killed process: nothing is flushed or torn down, so only what the store already holds stays.
        _exit(137);
    }
    return std::nullopt;
}

// The first exit code ends the script and the remaining commands are not run. Reaching the end, or
// a stop, counts as a normal quit.
int PlayDriver::runScript(const DriverScript& script) {
    for (const Command& c : script.commands()) {
        if (stopped())
            break;
        if (const auto code = run(c))
            return *code;
    }
    return quit();
}

int PlayDriver::runLines(std::FILE* in) {
    // Read once and handed to every read of a line, while run looks up the current size again when
    // it taps a point.
    const Vec2 screen = world_.viewportSize();
    DriverInput input(in);
    for (;;) {
        std::optional<Command> command;
        std::string error;
        const DriverInput::Status status = input.next(screen, command, error);
        // The stop is checked after the read returns, so a line that was read just then is not
        // run.
        if (status == DriverInput::Status::End || stopped())
            return quit();
        if (status == DriverInput::Status::Error) {
            std::fprintf(stderr, "play: %s\n", error.c_str());
            return 2;
        }
        // A read can succeed without yielding a command; the loop then simply reads on.
        if (command)
            if (const auto code = run(*command))
                return *code;
    }
}

int PlayDriver::runHeadless(const PlayOptions& options) {
#if defined(__EMSCRIPTEN__)
    (void)options;
    std::fprintf(stderr, "play: the browser build has no headless play\n");
    return 1;
#else
    // The whole script is checked before anything is opened, so a mistake in it changes nothing stored.
    std::optional<DriverScript> script;
    // Checked against the fixed headless viewport because no world exists yet to ask. With no path
    // the script stays empty and the commands come from standard input.
    if (!options.scriptPath.empty()) {
        std::string error;
        script = DriverScript::load(options.scriptPath, World::headlessViewport, error);
        if (!script) {
            std::fprintf(stderr, "play: %s\n", error.c_str());
            return 2;
        }
    }

    // Added before the services are opened, so that their messages can already be answered by the
    // log command. It is removed only after the block below has closed, when the world and the
    // services are gone.
    auto log = std::make_shared<RecentLogSink>();
    Log::addSink(log);
    int code = 0;
    {
        // Nothing is drawn here: the models keep their bounds, not their geometry.
        MeshBuilder::setKeepGeometry(false);
        // Lives longer than the world, which reaches its services.
        PlatformServices services = openNativeServices(options, /*hasWindow=*/false);

        World world;
        attachServices(world, services);
        // A seed drawn here is also given to the driver, whose state line carries it, so the run
        // can be repeated with the same seed. It is set before the scene is built, so random
        // numbers the world hands out during building follow from it too.
        const uint64_t seed = options.seed ? *options.seed : Random::entropySeed();
        world.random().setSeed(seed);
        // Stays null for the preview scene, which the probe allows.
        Ref<SceneNode> root;
        if (options.preview)
            buildPreviewScene(world);
        else
            root = &buildGameScene(world, services);

        // Nobody draws these frames.
        world.screen().setDrawn(false);
        // The step is a fixed fraction of a second, not measured time: waiting as many frames as
        // the headless rate advances the game by one second, however fast they run.
        PlayDriver driver(world, services, root, seed, log, [&world, &services] {
            // The ad service runs on the program's clock, before the world's frame (which it may hold).
            tickServices(services, 1.0f / Time::headlessFrameRate);
            world.frame(1.0f / Time::headlessFrameRate);
        });
        if (script) {
            code = driver.runScript(*script);
        } else {
            // Shown only to someone at a terminal, and on stderr, so that standard output carries
            // nothing but answers.
            if (isatty(STDIN_FILENO))
                std::fprintf(
                    stderr,
                    "play: reading commands, one a line (quit ends; stallkeeper play --help lists them)\n");
            code = driver.runLines(stdin);
        }
        // Done while both the world and the services still exist; at the end of the block the
        // world is destroyed first, as it was declared last.
        detachServices(services);
    }
    Log::removeSink(log);
    return code;
#endif
}

} // namespace sk
