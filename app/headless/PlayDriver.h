#pragma once
// The play driver: runs commands against the game's world and answers each that prints with one JSON
// line on standard output, flushed as it is written. Errors and the game's log go to standard error.

#include "app/headless/DriverScript.h"
#include "app/headless/GameProbe.h"
#include "app/headless/PlayOptions.h"

#include <cstdint>
#include <cstdio>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace sk {

class World;
class RecentLogSink;
struct PlatformServices;

class PlayDriver {
  public:
    // One frame of 1/60 s: the world's frame (and, in a window, drawing it and showing it).
    using FrameStep = std::function<void()>;

    // `log` must be installed as a log sink for the run: the "log" command takes its lines and the
    // count it let go.
    PlayDriver(World& world, PlatformServices& services, Ref<SceneNode> gameRoot, uint64_t seed,
               std::shared_ptr<RecentLogSink> log, FrameStep step, std::FILE* out = stdout);

    // Where each answer line goes instead of the stream (its line break included): a caller in the same
    // process (the autoplay bot) reads the lines without a file in between. Null: the stream again.
    using AnswerSink = std::function<void(std::string_view line)>;
    void setAnswerSink(AnswerSink sink) { sink_ = std::move(sink); }

    // What the driver reads the game through: a caller in the same process reads the state there
    // instead of through the "state" command's text.
    const GameProbe& probe() const { return probe_; }

    // Asked before each command and frame: true ends the run as quit would (a window that was closed).
    void setStopCheck(std::function<bool()> stopped) { stopped_ = std::move(stopped); }

    // What "screenshot FILE" calls: saves the picture on screen, false with `error` when it cannot.
    // Without one (headless, the browser), the command says so and the run goes on.
    using ScreenshotTaker = std::function<bool(const std::string& path, std::string& error)>;
    void setScreenshotTaker(ScreenshotTaker take) { screenshot_ = std::move(take); }

    // Runs one command. Nothing while the run goes on; else the exit code to end it with (quit: 0; a
    // command naming something that does not exist: 2, its message on standard error).
    std::optional<int> run(const DriverScript::Command& command);
    // Every command of a checked script; its end means quit.
    int runScript(const DriverScript& script);
    // Commands read and run a line at a time until the end of `in` (which means quit). A malformed line,
    // one holding a NUL byte or one too long, ends the run with 2 (`DriverInput`).
    int runLines(std::FILE* in);

    // The longest "net wait", in real milliseconds.
    static constexpr int netWaitMs = 10000;

    // Headless play: the game on the simulated clock in the 1080 x 1920 headless screen, its store in
    // the data folder. The process exit code.
    static int runHeadless(const PlayOptions& options);

  private:
    // What quit does, and the end of the commands: everything printed is flushed; the exit code 0.
    int quit();
    void frames(long count);
    bool stopped() const { return stopped_ && stopped_(); }
    // Down in one frame, up in the next, at `point` (screen pixels, origin bottom left).
    void touch(Vec2 point);
    void answer(const nlohmann::ordered_json& line);
    // `text` is the line without its line break.
    void answerText(std::string_view text);
    nlohmann::ordered_json prefsJson() const;
    // A problem with one command on standard error, "play: line N: ...".
    void report(const DriverScript::Command& command, const std::string& text) const;
    std::optional<int> tapObject(const DriverScript::Command& command);
    std::optional<int> tapButton(const DriverScript::Command& command);

    World& world_;
    PlatformServices& services_;
    GameProbe probe_;
    uint64_t seed_;
    std::shared_ptr<RecentLogSink> log_;
    FrameStep step_;
    std::function<bool()> stopped_;
    ScreenshotTaker screenshot_;
    std::FILE* out_;
    AnswerSink sink_;
    // The line being answered, kept for its capacity.
    std::string answerLine_;
};

} // namespace sk
