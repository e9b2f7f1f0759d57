#include "app/headless/AutoPlay.h"

#include "app/headless/DriverScript.h"
#include "app/headless/NativeServices.h"
#include "app/headless/PlayDriver.h"
#include "app/headless/ServiceWiring.h"
#include "app/headless/SimulatedReportServer.h"
#include "engine/core/Log.h"
#include "engine/core/Random.h"
#include "engine/core/Time.h"
#include "engine/core/World.h"
#include "engine/scene/MeshBuilder.h"
#include "engine/services/PlatformServices.h"
#include "prefabs/GameScene.h"

#include <unistd.h>

#include <chrono>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <limits>
#include <vector>

namespace sk {

namespace {

using Json = AutoPlay::Json;
using Videos = AutoPlayRules::Videos;

// Simulated seconds between two looks at the game: a player's glance, short next to a customer's
// patience and a stall visit.
constexpr double step = 0.5;
// A look far enough ahead that an offer or a customer that could not be taken is tried again.
constexpr double retryAfter = 2.0;
// Start-up, the end screen and the way to the next level take seconds; far longer means it is stuck.
constexpr double stuckSeconds = 120;
// As a retry time, infinity stays ahead of every finite game clock, so the entry blocks until the
// maps are cleared for the next level.
constexpr double never = std::numeric_limits<double>::infinity();

bool playingAndShown(const AutoPlayState& s) {
    return s.phase == "playing" && s.loadingHidden;
}

double wallNow() {
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

#if !defined(__EMSCRIPTEN__) // the browser build plays no headless levels
// A fresh data folder of this run's own; empty when none can be made.
std::string makeScratchFolder() {
    std::error_code ec;
    const std::filesystem::path base = std::filesystem::temp_directory_path(ec);
    std::string pattern = (ec ? std::filesystem::path("/tmp") : base) / "stallkeeper-autoplay-XXXXXX";
    std::vector<char> buf(pattern.begin(), pattern.end());
    buf.push_back('\0');
    if (!mkdtemp(buf.data()))
        return {};
    return std::string(buf.data());
}

#endif

} // namespace

AutoPlay::AutoPlay(PlayDriver& driver, const AutoPlayOptions& options, uint64_t seed)
    : driver_(driver), options_(options), seed_(seed) {
    // The state is read through the driver's probe; the answers to the other commands are not needed.
    driver_.setAnswerSink([](std::string_view) {});
}

// The failure flag is never reset, so after one failure each later call returns at once without
// reaching the driver. Callers can therefore issue several commands in a row and check once.
bool AutoPlay::command(const std::string& line) {
    if (failed_)
        return false;
    std::optional<DriverScript::Command> parsed;
    std::string error;
    // A line that parses without error but holds no command is treated as refused too, which
    // guards the dereference below.
    if (!DriverScript::parseLine(line, 1, World::headlessViewport, parsed, error) || !parsed) {
        std::fprintf(stderr, "autoplay: the driver refused \"%s\": %s\n", line.c_str(), error.c_str());
        failed_ = true;
        return false;
    }
    // A value from the driver means the run is over, whatever the code is; an empty result means
    // carry on.
    if (const auto code = driver_.run(*parsed)) {
        std::fprintf(stderr, "autoplay: the driver ended the run at \"%s\" (exit code %d)\n", line.c_str(),
                     *code);
        failed_ = true;
        return false;
    }
    return true;
}

const AutoPlayState& AutoPlay::state() {
    // Read from the game in process, as the "state" command's line would read (GameProbe::fillState):
    // writing the line and parsing it again cost the bot about a fifth of a level's work.
    if (failed_) {
        last_.clear();
        return last_;
    }
    driver_.probe().fillState(last_);
    return last_;
}

// Any mode other than Watch closes the video early. The result tells the caller whether to go on
// with the reward or to give up on that customer or offer.
bool AutoPlay::endAd() {
    const bool watch = options_.videos == Videos::Watch;
    command(watch ? "ad complete" : "ad skip");
    // The reward is handed out as the world runs again.
    command("wait 0.05");
    return watch;
}

bool AutoPlay::handleOverlays(const AutoPlayState& s, Row& row) {
    const std::string& ad = s.adShowing;
    if (ad == "interstitial") {
        // Not the player's choice: sat through like any player would.
        command("ad complete");
        command("wait 0.05");
        ++row.interstitials;
        return true;
    }
    if (ad == "rewarded") {
        endAd();
        return true;
    }
    if (s.rateOpen) {
        if (s.rateNeverShown)
            command("tap button RateUsUI/Card/ButtonNever");
        else if (s.rateLaterShown)
            command("tap button RateUsUI/Card/ButtonLater");
        else
            command("wait " + std::to_string(step));
        return true;
    }
    return false;
}

// The comparison is strict: a customer held at 10.0 is passed over until 12.0 and can be chosen
// again at exactly 12.0. Old entries stay in the map but no longer match.
std::set<int64_t> AutoPlay::passedCustomers(double now) const {
    std::set<int64_t> out;
    for (const auto& [id, at] : customerRetry_)
        if (now < at)
            out.insert(id);
    return out;
}

std::set<std::string> AutoPlay::passedOffers(double now) const {
    std::set<std::string> out;
    for (const auto& [name, at] : offerRetry_)
        if (now < at)
            out.insert(name);
    return out;
}

AutoPlayState AutoPlay::serve(const AutoPlayRules::Serve& chosen, double now) {
    command("tap spot " + std::to_string(chosen.spot));
    if (chosen.video) {
        AutoPlayState s = state();
        if (s.adShowing != "rewarded") {
            // No video ready yet: the customer waits and is asked again later.
            customerRetry_[chosen.customer] = now + retryAfter;
            return s;
        }
        if (!endAd()) {
            // Closed early: that customer is never sent.
            customerRetry_[chosen.customer] = never;
            return state();
        }
    }
    // A spot tap that selected nothing makes the stall tap a harmless miss, seen in the state after it.
    command("tap stall " + std::to_string(chosen.stall));
    AutoPlayState s = state();
    const AutoPlayState::Element* stall = s.element(true, chosen.stall);
    if (stall && stall->full)
        sent_.insert(chosen.customer);
    else
        customerRetry_[chosen.customer] = now + retryAfter;
    return s;
}

AutoPlayState AutoPlay::buy(const AutoPlayRules::Purchase& p, int moneyBefore, double now, Row& row) {
    const std::string target = AutoPlayRules::target(p.stall, p.index);
    command("tap " + target + (p.video ? " video" : " price"));
    AutoPlayState s = state();
    if (p.video) {
        if (s.adShowing != "rewarded") {
            offerRetry_[target] = now + retryAfter;
            return s;
        }
        const bool watched = endAd();
        s = state();
        if (!watched)
            offerRetry_[target] = never;
    }
    const AutoPlayState::Element* e = s.element(p.stall, p.index);
    if (e && e->state.value_or(0) == 2) {
        if (p.video) {
            ++row.boughtByVideo;
        } else {
            ++row.boughtByMoney;
            row.spent += moneyBefore - s.money.value_or(0);
        }
    } else if (!offerRetry_.count(target) || offerRetry_[target] != never) {
        offerRetry_[target] = now + retryAfter;
    }
    return s;
}

AutoPlay::Row AutoPlay::playLevel() {
    Row row;
    row.seed = seed_;
    customerRetry_.clear();
    offerRetry_.clear();
    sent_.clear();
    lost_.clear();

    const double wallStart = wallNow();
    AutoPlayState s = state();
    const double simStart = s.time.value_or(0);
    // Through the loading screen, the next level's build and whatever lies over it.
    while (!failed_ && !playingAndShown(s)) {
        if (s.time.value_or(0) - simStart > stuckSeconds) {
            row.note = "never started";
            return row;
        }
        if (!handleOverlays(s, row))
            command("wait " + std::to_string(step));
        s = state();
    }
    if (failed_) {
        row.note = "driver stopped";
        return row;
    }
    row.level = s.levelNumber.value_or(0);
    row.definition = s.definition.value_or(0);
    const double playStart = s.playTime.value_or(0);
    const int moneyStart = s.money.value_or(0);
    bool finishTapped = false;
    double finishedAt = 0;

    for (;;) {
        if (failed_) {
            row.note = "driver stopped";
            break;
        }
        const std::string phase = s.phase;
        if (phase == "playing")
            for (const AutoPlayState::Customer& c : s.customers)
                if (c.mode.value_or(0) == 6 && !sent_.count(c.id.value_or(0)))
                    lost_.insert(c.id.value_or(0));

        if (handleOverlays(s, row)) {
            s = state();
            continue;
        }
        if (phase == "endPanel") {
            row.finished = true;
            row.late = row.time - playStart > timeLimitSeconds;
            break;
        }
        const double now = s.time.value_or(0);
        if (finishTapped) {
            if (now - finishedAt > stuckSeconds) {
                row.note = "no end screen";
                break;
            }
            command("wait " + std::to_string(step));
            s = state();
            continue;
        }
        if (phase != "playing") {
            command("wait " + std::to_string(step));
            s = state();
            continue;
        }
        row.time = s.playTime.value_or(0);
        row.arrived = s.arrived.value_or(0);
        row.served = s.served.value_or(0);
        if (row.time - playStart > giveUpSeconds) {
            row.note = "time limit";
            break;
        }

        if (s.finishActive && s.money.value_or(0) >= s.nextLevelValue.value_or(0)) {
            command("tap finish");
            finishTapped = true;
            finishedAt = now;
            s = state();
            continue;
        }

        // Everyone that can be sent now, then one purchase: a purchase may move the camera.
        bool acted = false;
        for (int sends = 0; sends < 8; ++sends) {
            const auto chosen = AutoPlayRules::chooseServe(s, options_.videos, passedCustomers(now));
            if (!chosen)
                break;
            s = serve(*chosen, now);
            acted = true;
        }
        // What it can afford is bought even while the finish shows: more stalls and spots earn faster.
        if (const auto p = AutoPlayRules::choosePurchase(s, options_.videos, passedOffers(now))) {
            s = buy(*p, s.money.value_or(0), now, row);
            acted = true;
        }
        if (!acted) {
            command("wait " + std::to_string(step));
            s = state();
        }
    }

    row.lost = int(lost_.size());
    const int moneyEnd = s.money.value_or(moneyStart);
    row.earned = moneyEnd - moneyStart + row.spent;
    const double wall = wallNow() - wallStart;
    const double sim = s.time.value_or(0) - simStart;
    row.speed = wall > 0 ? sim / wall : 0;
    return row;
}

// A late level sets the exit code but the run goes on, while an unfinished one ends it, as there
// is no end screen to continue from. Rows are flushed one by one so that a long run can be
// followed.
int AutoPlay::play(std::FILE* out) {
    command("net on");
    if (!options_.json) {
        std::fputs(tableHeader().c_str(), out);
        std::fflush(out);
    }
    int code = 0;
    for (int played = 0; played < options_.levels; ++played) {
        const Row row = playLevel();
        const std::string line =
            options_.json ? rowJson(row, options_.videos).dump() + "\n" : tableLine(row, options_.videos);
        std::fputs(line.c_str(), out);
        std::fflush(out);
        if (!row.finished)
            return 1;
        if (row.late)
            code = 1;
        // The button is tapped only when another level is wanted, so the last end screen is left
        // standing.
        if (played + 1 < options_.levels && !command("tap button EndUI/NextButton"))
            return 1;
    }
    return code;
}

// Times are rounded to a tenth, so 1234.56 becomes 1234.6. An unfinished level is never within the
// limit, even if it stopped early.
Json AutoPlay::rowJson(const Row& row, Videos videos) {
    Json j;
    j["seed"] = row.seed;
    j["videos"] = std::string(AutoPlayOptions::videosName(videos));
    j["level"] = row.level;
    j["definition"] = row.definition;
    j["finished"] = row.finished;
    j["withinLimit"] = row.finished && !row.late;
    j["note"] = row.note;
    j["time"] = std::round(row.time * 10) / 10;
    j["arrived"] = row.arrived;
    j["served"] = row.served;
    j["lost"] = row.lost;
    j["earned"] = row.earned;
    j["spent"] = row.spent;
    j["boughtByMoney"] = row.boughtByMoney;
    j["boughtByVideo"] = row.boughtByVideo;
    j["interstitials"] = row.interstitials;
    j["speed"] = std::round(row.speed);
    return j;
}

// The widths must match those of the row format. The speed title takes 7 columns because a row
// prints 6 digits and an "x".
std::string AutoPlay::tableHeader() {
    char buf[256];
    std::snprintf(buf, sizeof buf, "%6s %-6s %5s %3s %-12s %7s %7s %6s %4s %7s %7s %5s %5s %4s %7s\n", "seed",
                  "videos", "level", "def", "result", "time_s", "arrived", "served", "lost", "earned",
                  "spent", "money", "video", "ads", "speed");
    return buf;
}

std::string AutoPlay::tableLine(const Row& row, Videos videos) {
    const std::string result =
        row.finished ? (row.late ? "late" : "finished") : (row.note.empty() ? "stopped" : row.note);
    char buf[256];
    // Widths are minimums: a 14-character note such as "driver stopped" is not cut but pushes the
    // later columns right. The string made from the mode's name lives until the call ends, which
    // is long enough for its pointer.
    std::snprintf(buf, sizeof buf, "%6llu %-6s %5d %3d %-12s %7.1f %7d %6d %4d %7d %7d %5d %5d %4d %6.0fx\n",
                  static_cast<unsigned long long>(row.seed),
                  std::string(AutoPlayOptions::videosName(videos)).c_str(), row.level, row.definition,
                  result.c_str(), row.time, row.arrived, row.served, row.lost, row.earned, row.spent,
                  row.boughtByMoney, row.boughtByVideo, row.interstitials, row.speed);
    return buf;
}

int AutoPlay::main(int argc, char** argv) {
    std::string error;
    const auto options = AutoPlayOptions::parse(CommandLine::fromArgv(argc, argv, 0), error);
    if (!options) {
        std::fprintf(stderr, "stallkeeper autoplay: %s (stallkeeper autoplay --help lists the options)\n",
                     error.c_str());
        return 2;
    }
    if (options->help) {
        std::fputs(std::string(AutoPlayOptions::usage()).c_str(), stdout);
        return 0;
    }
#if defined(__EMSCRIPTEN__)
    std::fprintf(stderr, "stallkeeper autoplay: the browser build has no headless play\n");
    return 1;
#else
    if (!options->dataDir.empty()) {
        // The store would fall back to one for this run only and the rows would look as usual.
        std::error_code ec;
        if (std::filesystem::exists(options->dataDir, ec) &&
            !std::filesystem::is_directory(options->dataDir, ec)) {
            std::fprintf(stderr, "stallkeeper autoplay: --data-dir %s is not a folder\n",
                         options->dataDir.c_str());
            return 2;
        }
    }
    std::string scratch;
    PlayOptions play;
    play.headless = true;
    play.dataDir = options->dataDir;
    if (play.dataDir.empty()) {
        scratch = makeScratchFolder();
        if (scratch.empty()) {
            std::fprintf(stderr, "stallkeeper autoplay: cannot make a data folder for the run\n");
            return 1;
        }
        play.dataDir = scratch;
    }
    // The address only names the stand-in server below; no request leaves the program.
    play.server = "http://127.0.0.1:8765";

    // The table is the output; the game's log would bury it.
    Log::setConsole(false);
    // Nothing is drawn here: the models keep their bounds, not their geometry.
    MeshBuilder::setKeepGeometry(false);
    int code = 1;
    {
        // Lives longer than the world, which reaches its services.
        PlatformServices services = openNativeServices(play, /*hasWindow=*/false, /*builtInSettings=*/true);
        services.http =
            std::make_shared<SimulatedReportServer>(std::string(SimulatedReportServer::shippedAdSettings()));
        World world;
        attachServices(world, services);
        const uint64_t seed = options->seed ? *options->seed : Random::entropySeed();
        world.random().setSeed(seed);
        Ref<SceneNode> root = &buildGameScene(world, services);
        // Nobody draws these frames.
        world.screen().setDrawn(false);
        PlayDriver driver(world, services, root, seed, nullptr, [&world, &services] {
            // The ad service runs on the program's clock, before the world's frame.
            tickServices(services, 1.0f / Time::headlessFrameRate);
            world.frame(1.0f / Time::headlessFrameRate);
        });
        AutoPlay bot(driver, *options, seed);
        code = bot.play(stdout);
        detachServices(services);
    }
    Log::setConsole(true);
    if (!scratch.empty()) {
        std::error_code ec;
        std::filesystem::remove_all(scratch, ec);
    }
    return code;
#endif
}

} // namespace sk
