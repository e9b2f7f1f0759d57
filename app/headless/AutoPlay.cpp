/*
 * Plays whole levels without a window and prints a result row for each. The entry point builds
 * services, world and scene, and gives the play driver a callback that advances them one fixed
 * frame. The bot then loops: it reads the game as a JSON state, clears an ad or prompt, serves
 * customers, tries one purchase, and waits if nothing could be done. Commands go to the driver as
 * text, and answers come back through a shared temporary file that is emptied around each
 * question. A refused command sets a lasting failure flag, after which states read as null and the
 * loops end.
 */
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
#include "engine/services/CappedFile.h"
#include "engine/services/PlatformServices.h"
#include "prefabs/GameScene.h"

#include <unistd.h>

#include <chrono>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <limits>
#include <vector>

#ifndef SK_SOURCE_DIR
// Without a root from the build, the settings file is looked up relative to the working directory.
#define SK_SOURCE_DIR "."
#endif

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

// Takes whole and fractional JSON numbers alike, since a clock may be written either way. On a
// null state the search finds nothing and the fallback is returned.
double number(const Json& j, const char* key, double fallback = 0) {
    const auto it = j.find(key);
    return it != j.end() && it->is_number() ? it->get<double>() : fallback;
}

// Stricter than the reader above: 3 is read as 3, but 3.0 is a floating value in JSON terms and
// gives the fallback.
int integer(const Json& j, const char* key, int fallback = 0) {
    const auto it = j.find(key);
    return it != j.end() && it->is_number_integer() ? it->get<int>() : fallback;
}

// Members read without throwing: a missing member or one of another kind reads as the fallback.
bool flag(const Json& j, const char* key) {
    const auto it = j.find(key);
    return it != j.end() && it->is_boolean() && it->get<bool>();
}

// Customers without a usable id all read as 0 and so share one entry in the retry, sent and lost
// collections.
int64_t id(const Json& customer) {
    const auto it = customer.find("id");
    return it != customer.end() && it->is_number_integer() ? it->get<int64_t>() : 0;
}

std::string text(const Json& j, const char* key) {
    const auto it = j.find(key);
    return it != j.end() && it->is_string() ? it->get<std::string>() : std::string();
}

// The loading member must be present and exactly false. A state lacking it counts as still
// covered, so the bot does not tap through a loading screen.
bool playingAndShown(const Json& s) {
    const auto hud = s.find("hud");
    return text(s, "phase") == "playing" && hud != s.end() && hud->is_object() && hud->contains("loading") &&
           (*hud)["loading"] == false;
}

// Matches on the stored "index" rather than the position in the list, as the two may differ. The
// pointer leads into the given state, so it must not be used after that state is reassigned.
const Json* element(const Json& s, bool stall, int index) {
    const char* list = stall ? "stalls" : "spots";
    if (!s.contains(list) || !s[list].is_array())
        return nullptr;
    for (const Json& e : s[list])
        if (integer(e, "index", -1) == index)
            return &e;
    return nullptr;
}

std::string adShowing(const Json& s) {
    return s.contains("ads") && s["ads"].is_object() ? text(s["ads"], "showing") : std::string();
}

// The steady clock does not jump when the system time is set, which keeps the speed column
// meaningful. Its value is useful only as a difference.
double wallNow() {
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

// The reply the maker's server gives to the start-up record, from the file it ships with.
std::string shippedAdSettings() {
    const std::string path = std::string(SK_SOURCE_DIR) + "/server/ad-settings.json";
    std::string textOut, error;
    if (!CappedFile::read(path, CappedFile::textLimit, textOut, error)) {
        std::fprintf(stderr, "autoplay: %s; the stored ad settings stay as they are\n", error.c_str());
        return "ok";
    }
    return textOut;
}

// A fresh data folder of this run's own; empty when none can be made.
std::string makeScratchFolder() {
    std::error_code ec;
    const std::filesystem::path base = std::filesystem::temp_directory_path(ec);
    std::string pattern = (ec ? std::filesystem::path("/tmp") : base) / "stallkeeper-autoplay-XXXXXX";
    // mkdtemp overwrites the six X characters in place, so it needs a writable buffer with a
    // closing zero, not the string's constant data.
    std::vector<char> buf(pattern.begin(), pattern.end());
    buf.push_back('\0');
    if (!mkdtemp(buf.data()))
        return {};
    return std::string(buf.data());
}

} // namespace

AutoPlay::AutoPlay(PlayDriver& driver, std::FILE* answers, const AutoPlayOptions& options, uint64_t seed)
    : driver_(driver), answers_(answers), options_(options), seed_(seed) {}

// Takes everything written to the answers stream since the last call. It relies on the stream
// standing at its end after a write, because that position is used as the length.
std::string AutoPlay::drain() {
    // Pushes buffered output to the file first, so that the later truncation cannot be followed by
    // a late write of old answers.
    std::fflush(answers_);
    const long end = std::ftell(answers_);
    std::string out;
    if (end > 0) {
        out.resize(size_t(end));
        std::rewind(answers_);
        const size_t got = std::fread(out.data(), 1, out.size(), answers_);
        out.resize(got);
    }
    // Emptied, so a long run does not keep every answer it has read.
    std::rewind(answers_);
    // Truncating does not move the stream position. The rewind before it makes the next answer
    // start at offset 0; otherwise a gap of zero bytes would precede it and spoil the parse.
    if (ftruncate(fileno(answers_), 0) != 0)
        std::fprintf(stderr, "autoplay: cannot empty the driver's answers\n");
    return out;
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

// Drains first so that output of earlier taps and waits cannot be mistaken for this answer, then
// parses the last line written.
Json AutoPlay::ask(const std::string& line) {
    drain();
    if (!command(line))
        return nullptr;
    const std::string out = drain();
    // The search starts before the final newline, or it would find that one and yield an empty
    // line. For "{a}\n{b}\n", 8 characters, it starts at 6, finds the newline at 3 and keeps the
    // text from 4. With a single line nothing is found and the whole text is used.
    const size_t start = out.rfind('\n', out.size() >= 2 ? out.size() - 2 : 0);
    const std::string last = start == std::string::npos ? out : out.substr(start + 1);
    Json j = Json::parse(last, nullptr, /*allow_exceptions=*/false);
    return j.is_discarded() ? Json(nullptr) : j;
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

// Ads come before the rating prompt, and one call deals with one overlay. After true the given
// state is out of date, so the caller must ask for a new one before deciding anything.
bool AutoPlay::handleOverlays(const Json& s, Row& row) {
    const std::string ad = adShowing(s);
    if (ad == "interstitial") {
        // Not the player's choice: sat through like any player would.
        command("ad complete");
        command("wait 0.05");
        ++row.interstitials;
        return true;
    }
    // A rewarded video met here was not opened by the current serve or buy step, so no customer or
    // offer is marked for it.
    if (ad == "rewarded") {
        endAd();
        return true;
    }
    if (s.contains("rate") && s["rate"].is_object() && flag(s["rate"], "open")) {
        // The button for never is preferred when both are shown. With neither shown yet, the wait
        // moves the clock on so that the caller's loop can look again.
        const Json& rate = s["rate"];
        if (flag(rate, "neverShown"))
            command("tap button RateUsUI/Card/ButtonNever");
        else if (flag(rate, "laterShown"))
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

// Sending takes two taps, first the spot and then the stall, with a possible video between them.
// Each failing path records a retry time, or the same customer would be chosen again at once.
Json AutoPlay::serve(const AutoPlayRules::Serve& chosen, double now) {
    command("tap spot " + std::to_string(chosen.spot));
    if (chosen.video) {
        const Json s = state();
        if (adShowing(s) != "rewarded") {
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
    Json s = state();
    // Success is judged by the stall reading full afterwards, not by the tap being accepted.
    // Customers in the sent set are later kept out of the lost count.
    const Json* stall = element(s, true, chosen.stall);
    if (stall && flag(*stall, "full"))
        sent_.insert(chosen.customer);
    else
        customerRetry_[chosen.customer] = now + retryAfter;
    return s;
}

// Tries one offer and judges it by the element's state afterwards. Offers are keyed by the same
// words used in the tap, such as "stall 3", so the command and the retry entry cannot drift apart.
Json AutoPlay::buy(const AutoPlayRules::Purchase& p, int moneyBefore, double now, Row& row) {
    const std::string target = AutoPlayRules::target(p.stall, p.index);
    command("tap " + target + (p.video ? " video" : " price"));
    Json s = state();
    if (p.video) {
        if (adShowing(s) != "rewarded") {
            offerRetry_[target] = now + retryAfter;
            return s;
        }
        const bool watched = endAd();
        s = state();
        if (!watched)
            offerRetry_[target] = never;
    }
    const Json* e = element(s, p.stall, p.index);
    // State 2 is an open element, the same number the rules use.
    if (e && integer(*e, "state") == 2) {
        if (p.video) {
            ++row.boughtByVideo;
        } else {
            ++row.boughtByMoney;
            // The price is taken from the drop in the balance, so income arriving between the two
            // states lowers it. The level's earnings add this sum back, so both figures shift by
            // the same amount.
            row.spent += moneyBefore - integer(s, "money");
        }
    } else if (!offerRetry_.count(target) || offerRetry_[target] != never) {
        offerRetry_[target] = now + retryAfter;
    }
    return s;
}

AutoPlay::Row AutoPlay::playLevel() {
    Row row;
    row.seed = seed_;
    // Offer names such as "stall 3" return in each level, so a leftover block would stop purchases
    // in the next one.
    customerRetry_.clear();
    offerRetry_.clear();
    sent_.clear();
    lost_.clear();

    const double wallStart = wallNow();
    Json s = state();
    // Two clocks are used: "time" for waiting limits and speed, and "playTime" for the level's own
    // limits. They must not be mixed in one difference.
    const double simStart = number(s, "time");
    // Through the loading screen, the next level's build and whatever lies over it.
    while (!failed_ && !playingAndShown(s)) {
        if (number(s, "time") - simStart > stuckSeconds) {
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
    row.level = integer(s, "levelNumber");
    row.definition = integer(s, "definition");
    const double playStart = number(s, "playTime");
    const int moneyStart = integer(s, "money");
    bool finishTapped = false;
    double finishedAt = 0;

    for (;;) {
        if (failed_) {
            row.note = "driver stopped";
            break;
        }
        const std::string phase = text(s, "phase");
        // A customer seen in mode 6 that was not sent counts as lost. The set counts it once,
        // though it may appear in many states.
        if (phase == "playing" && s.contains("customers"))
            for (const Json& c : s["customers"])
                if (integer(c, "mode") == 6 && !sent_.count(id(c)))
                    lost_.insert(id(c));

        if (handleOverlays(s, row)) {
            s = state();
            continue;
        }
        // Checked ahead of the waiting branches so that the end screen ends the loop. The row's
        // time was last updated before the finish tap, so the closing sequence is not counted:
        // 1850 seconds of play against the limit of 1800 is late.
        if (phase == "endPanel") {
            row.finished = true;
            row.late = row.time - playStart > timeLimitSeconds;
            break;
        }
        const double now = number(s, "time");
        // Once the finish is tapped the bot neither serves nor buys, and just waits up to the
        // stuck limit for the end screen.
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
        row.time = number(s, "playTime");
        row.arrived = integer(s, "arrived");
        row.served = integer(s, "served");
        if (row.time - playStart > giveUpSeconds) {
            row.note = "time limit";
            break;
        }

        const bool finishShown =
            s.contains("finish") && s["finish"].is_object() && flag(s["finish"], "active");
        // Both conditions are needed. While the finish shows but the money is short, play goes on
        // below as usual.
        if (finishShown && integer(s, "money") >= integer(s, "nextLevelValue")) {
            command("tap finish");
            finishTapped = true;
            finishedAt = now;
            s = state();
            continue;
        }

        // Everyone that can be sent now, then one purchase: a purchase may move the camera.
        bool acted = false;
        // The clock value stays fixed for the round, so a customer that failed is held until now +
        // 2 and cannot be picked twice. The cap of eight bounds the round and lets purchases and
        // overlays have their turn.
        for (int sends = 0; sends < 8; ++sends) {
            const auto chosen = AutoPlayRules::chooseServe(s, options_.videos, passedCustomers(now));
            if (!chosen)
                break;
            s = serve(*chosen, now);
            acted = true;
        }
        // What it can afford is bought even while the finish shows: more stalls and spots earn faster.
        if (const auto p = AutoPlayRules::choosePurchase(s, options_.videos, passedOffers(now))) {
            // The balance comes from the state after serving, so money gained during the sends is
            // not mixed into the price.
            s = buy(*p, integer(s, "money"), now, row);
            acted = true;
        }
        // After an action the loop looks again without waiting. This cannot spin on failures,
        // since each one puts its customer or offer on hold until nothing is left to try and the
        // wait moves the clock.
        if (!acted) {
            command("wait " + std::to_string(step));
            s = state();
        }
    }

    row.lost = int(lost_.size());
    // A driver failure leaves a null state, so the balance falls back to the starting one and
    // earnings equal what was spent.
    const int moneyEnd = integer(s, "money", moneyStart);
    row.earned = moneyEnd - moneyStart + row.spent;
    const double wall = wallNow() - wallStart;
    const double sim = number(s, "time") - simStart;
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
        // A path that does not exist yet passes; only an existing non-folder is refused. The
        // error_code forms keep a failing lookup from throwing.
        if (std::filesystem::exists(options->dataDir, ec) &&
            !std::filesystem::is_directory(options->dataDir, ec)) {
            std::fprintf(stderr, "stallkeeper autoplay: --data-dir %s is not a folder\n",
                         options->dataDir.c_str());
            return 2;
        }
    }
    // Filled only when no folder was given, and tested again at the end, so a folder named by the
    // user is not removed.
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
    // Stays 1 unless the bot runs. The block below ends the lives of world and services before the
    // scratch folder is deleted.
    int code = 1;
    {
        // Lives longer than the world, which reaches its services.
        PlatformServices services = openNativeServices(play, /*hasWindow=*/false);
        // Replaced before the services are attached and the scene is built, so both start with the
        // simulated server.
        services.http = std::make_shared<SimulatedReportServer>(shippedAdSettings());
        World world;
        attachServices(world, services);
        const uint64_t seed = options->seed ? *options->seed : Random::entropySeed();
        // Seeded before the scene is built, so random draws made while building it follow the seed
        // too. The same value is printed in each row, even when it was freshly drawn.
        world.random().setSeed(seed);
        Ref<SceneNode> root = &buildGameScene(world, services);
        std::FILE* answers = std::tmpfile();
        if (!answers) {
            std::fprintf(stderr, "stallkeeper autoplay: cannot open a file for the driver's answers\n");
        } else {
            // The callback advances services and world by the same fixed step, so simulated time
            // does not depend on how fast the machine is.
            PlayDriver driver(
                world, services, root, seed, nullptr,
                [&world, &services] {
                    // The ad service runs on the program's clock, before the world's frame.
                    tickServices(services, 1.0f / Time::headlessFrameRate);
                    world.frame(1.0f / Time::headlessFrameRate);
                },
                answers);
            AutoPlay bot(driver, answers, *options, seed);
            code = bot.play(stdout);
            std::fclose(answers);
        }
        // Done on both paths, with or without an answers file, while the world still exists.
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
