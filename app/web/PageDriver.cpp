/*
 * Lets a test page run driver commands and ask where to touch a target. The constructor installs
 * the log sink and opens a stream over a string; offer then builds the driver and the probe and
 * hands the page two callbacks. A command travels from the page through the script parser to the
 * driver, whose output collects in the string and goes back as the answer. Aiming only reads the
 * game, through the probe and the scene nodes, and touches nothing.
 */
#include "app/web/PageDriver.h"

#include "app/headless/DriverScript.h"
#include "app/web/PageHooks.h"
#include "engine/core/Log.h"
#include "engine/core/RecentLogSink.h"
#include "engine/core/World.h"
#include "engine/services/PlatformServices.h"
#include "engine/services/SimulatedAdService.h"
#include "engine/ui/UIButton.h"
#include "engine/ui/UIRect.h"

#include <nlohmann/json.hpp>

#include <stdio.h>
#include <sys/types.h>

namespace sk {
namespace {

using Json = nlohmann::ordered_json;
using Command = DriverScript::Command;

// Returning the full size tells stdio that every byte was taken; a smaller count would read as a
// write error.
ssize_t appendTo(void* cookie, const char* data, size_t size) {
    static_cast<std::string*>(cookie)->append(data, size);
    return ssize_t(size);
}

// A screen point (framebuffer pixels, origin bottom left) as the page's client CSS pixels and as the
// framebuffer pixel counted from the top left.
Json aimed(const World& world, Vec2 point) {
    const Vec2 screen = world.viewportSize();
    const page::CanvasRect rect = page::canvasRect();
    // For a 1080 x 1920 viewport on a 540 x 960 canvas at left 10, top 20, the point (540, 480)
    // lies 1440 from the top: css is [280, 740] and pixel [540, 1440].
    const double fromTop = double(screen.y) - double(point.y);
    Json css = nullptr;
    // Without a viewport size css stays null, which also avoids dividing by zero.
    if (screen.x > 0 && screen.y > 0)
        css = Json::array({rect.left + double(point.x) / double(screen.x) * rect.width,
                           rect.top + fromTop / double(screen.y) * rect.height});
    return Json{{"status", "aimed"}, {"css", css}, {"pixel", Json::array({double(point.x), fromTop})}};
}

Json notAimed(const char* status, const std::string& why) {
    return Json{{"status", status}, {"why", why}};
}

// The centre of a shown UI element, or why there is none.
Json aimAtElement(const World& world, const SceneNode* node, const std::string& what) {
    const UIRect* rect = node ? node->getComponent<UIRect>() : nullptr;
    if (!rect || !node->activeInHierarchy())
        return notAimed("hidden", what + " is hidden");
    const Vec2 centre = rect->screenRect().center();
    const Vec2 screen = world.viewportSize();
    // Written as a negated range check, so a NaN coordinate counts as off the screen too.
    if (!(centre.x >= 0 && centre.x <= screen.x && centre.y >= 0 && centre.y <= screen.y))
        return notAimed("offscreen", what + " is off the screen");
    return aimed(world, centre);
}

} // namespace

PageDriver::PageDriver(World& world, PlatformServices& services, PlayDriver::FrameStep step,
                       std::function<void()> settled)
    : world_(world), services_(services), step_(std::move(step)), settled_(std::move(settled)),
      log_(std::make_shared<RecentLogSink>()) {
    Log::addSink(log_);
    out_ = fopencookie(&written_, "w", cookie_io_functions_t{nullptr, &appendTo, nullptr, nullptr});
    if (!out_)
        Log::warn("web: the test driver could not open its answer stream; the page offers no driver");
}

PageDriver::~PageDriver() {
    // The driver holds the stream and the log sink, so it goes before either is released. Closing
    // the stream may still flush into the string, which outlives this body.
    driver_.reset();
    Log::removeSink(log_);
    if (out_)
        std::fclose(out_);
}

void PageDriver::offer(Ref<SceneNode> gameRoot, uint64_t seed) {
    // A second call changes nothing: the first driver and its callbacks stay.
    if (!out_ || driver_)
        return;
    driver_ = std::make_unique<PlayDriver>(world_, services_, gameRoot, seed, log_, step_, out_);
    probe_ = std::make_unique<GameProbe>(world_, gameRoot);
    page::offerTestCalls([this](std::string_view text, std::string& answer,
                                std::string& error) { return command(text, answer, error); },
                         [this](std::string_view text, std::string& answer, std::string& error) {
                             return aim(text, answer, error);
                         });
}

bool PageDriver::command(std::string_view line, std::string& answer, std::string& error) {
    answer.clear();
    if (!driver_) {
        error = "the driver is not running";
        return false;
    }
    // Line breaks at the end are dropped; one left inside would mean several commands and is
    // refused.
    while (!line.empty() && (line.back() == '\n' || line.back() == '\r'))
        line.remove_suffix(1);
    if (line.find_first_of("\r\n") != std::string_view::npos) {
        error = "one command a call";
        return false;
    }
    std::optional<Command> c;
    if (!DriverScript::parseLine(line, 1, world_.viewportSize(), c, error))
        return false;
    if (!c)
        return true; // blank, or a comment
    if (c->kind == Command::Kind::Quit || c->kind == Command::Kind::Crash) {
        error = "quit and crash end a program; reload the page instead";
        return false;
    }
    // A command that failed leaves its output behind, so the string is emptied before each run.
    written_.clear();
    const std::optional<int> code = driver_->run(*c);
    // stdio may still be buffering the answer; without the flush the string could be read empty or
    // cut short.
    std::fflush(out_);
    // Called before the exit code is looked at, so a failed command resets the page's clock as
    // well.
    if (settled_)
        settled_();
    if (code) {
        error = "the command names nothing that exists (the console has the driver's message)";
        return false;
    }
    answer = written_;
    while (!answer.empty() && answer.back() == '\n')
        answer.pop_back();
    written_.clear();
    return true;
}

bool PageDriver::aim(std::string_view target, std::string& answer, std::string& error) {
    answer.clear();
    if (!probe_) {
        error = "the driver is not running";
        return false;
    }
    Json result;
    // Handled before the parser because it is not one of the driver's tap forms. With another ad
    // service, or no button, the answer is "hidden", not an error.
    if (target == "ad close") {
        const auto* ads = dynamic_cast<const SimulatedAdService*>(services_.ads.get());
        result = aimAtElement(world_, ads ? ads->closeButton() : nullptr, "the ad's close button");
        // The replace handler swaps invalid UTF-8 for a replacement character, where the default
        // one would throw.
        answer = result.dump(-1, ' ', false, Json::error_handler_t::replace);
        return true;
    }
    if (target.find_first_of("\r\n") != std::string_view::npos) {
        error = "one target a call";
        return false;
    }
    // The targets are the driver's own tap forms.
    std::optional<Command> c;
    if (!DriverScript::parseLine("tap " + std::string(target), 1, world_.viewportSize(), c, error))
        return false;
    if (c && c->kind == Command::Kind::TapObject) {
        const TapAim aim = probe_->tapTarget(c->object, c->index, c->part);
        switch (aim.status) {
        case TapAim::Status::Aimed:
            result = aimed(world_, aim.point);
            break;
        // An index the level lacks is a mistake in the request and fails the call; hidden and
        // off-screen targets are ordinary answers.
        case TapAim::Status::NoSuchIndex:
            error = aim.why;
            return false;
        case TapAim::Status::Hidden:
            result = notAimed("hidden", aim.why);
            break;
        case TapAim::Status::OffScreen:
            result = notAimed("offscreen", aim.why);
            break;
        }
    } else if (c && c->kind == Command::Kind::TapButton) {
        SceneNode* hud = probe_->hudRoot();
        SceneNode* node = hud ? hud->find(c->path) : nullptr;
        // Without a HUD the button is reported as hidden. Once there is one, a path that finds no
        // node, or a node that is no button, is an error.
        if (hud && (!node || !node->getComponent<UIButton>())) {
            error = "no button at " + c->path + " below the HUD root";
            return false;
        }
        result = aimAtElement(world_, node, "button " + c->path);
    } else {
        error = "aims at stall I, spot I (each with price or video), finish, button PATH or ad close";
        return false;
    }
    answer = result.dump(-1, ' ', false, Json::error_handler_t::replace);
    return true;
}

} // namespace sk
