#include "tests/kill/KillHarness.h"

#include "common/GameJson.h"
#include "common/JsonLevelSave.h"
#include "engine/backends/sqlite/SqlitePrefStore.h"
#include "engine/records/JsonRecord.h"
#include "tests/data/StoreFile.h"

#include <nlohmann/json.hpp>

#include <chrono>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <poll.h>
#include <sys/wait.h>
#include <unistd.h>

namespace sk::test {

namespace {

using Clock = std::chrono::steady_clock;

} // namespace

KillHarness::KillHarness(std::string program, std::string dataFolder, uint64_t seed)
    : program_(std::move(program)), folder_(std::move(dataFolder)), seed_(seed), state_(seed * 2 + 1) {}

uint64_t KillHarness::next() {
    // splitmix64: the same script for the same seed on every machine.
    uint64_t z = (state_ += 0x9e3779b97f4a7c15ull);
    z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9ull;
    z = (z ^ (z >> 27)) * 0x94d049bb133111ebull;
    return z ^ (z >> 31);
}

bool KillHarness::playAndKill(int round, Printed& printed, bool& inFlight) {
    // The commands: random taps and waits, each followed by prefs, so what was stored is printed.
    // The level is built a moment after start-up; taps aimed at its stalls need it there.
    int steps = 2 + below(4);
    std::string script = "wait " + std::to_string(0.3 + 0.01 * below(30)) + "\nprefs\n";
    for (int i = 1; i < steps; ++i) {
        switch (below(5)) {
        case 0:
            script += "wait " + std::to_string(0.05 + 0.01 * below(50)) + "\n";
            break;
        case 1:
            script += "tap stall " + std::to_string(below(4)) + "\n";
            break;
        case 2:
            script += "tap spot " + std::to_string(below(2)) + "\n";
            break;
        default:
            script += "tap " + std::to_string(below(1080)) + " " + std::to_string(below(1920)) + "\n";
        }
        script += "prefs\n";
    }
    // A third of the rounds are killed once every answer is in (the game then waits for input), the
    // rest at a random moment: starting up, writing, or in the middle of a command.
    const bool whenIdle = below(3) == 0;
    const auto delay = std::chrono::milliseconds(below(int(maxDelayMs_) + 1));

    int in[2], out[2];
    if (pipe(in) != 0 || pipe(out) != 0)
        return false;
    const std::string seed = std::to_string(seed_ * 1000 + uint64_t(round));
    const pid_t child = fork();
    if (child < 0)
        return false;
    if (child == 0) {
        dup2(in[0], STDIN_FILENO);
        dup2(out[1], STDOUT_FILENO);
        const int null = open("/dev/null", O_WRONLY);
        dup2(null, STDERR_FILENO);
        for (int fd : {in[0], in[1], out[0], out[1], null})
            close(fd);
        execl(program_.c_str(), program_.c_str(), "play", "--headless", "--data-dir", folder_.c_str(),
              "--seed", seed.c_str(), static_cast<char*>(nullptr));
        _exit(127);
    }
    close(in[0]);
    close(out[1]);
    // Small enough for the pipe's buffer; the input stays open, so the game never quits on its own.
    if (write(in[1], script.data(), script.size()) != ssize_t(script.size()))
        steps = -1;

    const auto start = Clock::now();
    std::string pending;
    int answers = 0;
    bool killed = false;
    auto takeLines = [&] {
        for (size_t end; (end = pending.find('\n')) != std::string::npos; pending.erase(0, end + 1)) {
            const auto line = nlohmann::json::parse(pending.substr(0, end), nullptr, false);
            if (!line.is_object() || !line.contains("gameStr"))
                continue;
            ++answers;
            printed.any = true;
            printed.player = line.value("gameStr", "");
            printed.hasSnapshot = line.contains(std::string(JsonLevelSave::storeKey));
            printed.snapshot = line.value(std::string(JsonLevelSave::storeKey), "");
        }
    };
    for (;;) {
        const auto now = Clock::now();
        const bool allIn = answers == steps;
        if (!killed && ((whenIdle && allIn) || (!whenIdle && (now - start >= delay || allIn)) ||
                        now - start > std::chrono::seconds(60))) {
            kill(child, SIGKILL);
            killed = true;
            inFlight = !allIn;
            // Kill moments spread over the time a whole round takes on this machine and build.
            if (allIn) {
                const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(now - start).count();
                fullRunMs_ = measured_ ? 0.7 * fullRunMs_ + 0.3 * double(ms) : double(ms);
                measured_ = true;
            }
        }
        pollfd p{out[0], POLLIN, 0};
        if (poll(&p, 1, killed ? 1000 : 5) < 0 && errno != EINTR)
            break;
        if (p.revents & (POLLIN | POLLHUP)) {
            char buffer[65536];
            const ssize_t n = read(out[0], buffer, sizeof buffer);
            if (n <= 0)
                break; // the game is gone and everything it printed has been read
            pending.append(buffer, size_t(n));
            takeLines();
        }
    }
    close(in[1]);
    close(out[0]);
    int status = 0;
    waitpid(child, &status, 0);
    maxDelayMs_ = 1.2 * fullRunMs_;
    return killed && WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL;
}

std::string KillHarness::check(const Printed& printed, bool inFlight) {
    const std::string file = (std::filesystem::path(folder_) / "prefs.db").string();
    if (!std::filesystem::exists(file))
        return printed.any ? "the store is gone" : "";
    const std::string integrity = StoreFile(file).integrityCheck();
    if (integrity != "ok")
        return "integrity_check: " + integrity;
    std::string error;
    const auto store = SqlitePrefStore::openReadOnly(file, error);
    if (!store)
        return "cannot open the store: " + error;

    if (store->hasKey("gameStr")) {
        const std::string text = store->getString("gameStr");
        const auto player = JsonRecord::parse<GameJson>(text);
        if (!player)
            return "the player record does not read: " + text;
        // The records count as made once the flag is written after them; a first run killed before
        // that starts again with a new record, and nothing was lost.
        if (firstUser_.empty() && store->isInt("isMyPrefs"))
            firstUser_ = player->userLocalID;
        if (!firstUser_.empty() && (player->userLocalID != firstUser_ ||
                                    player->isOpeningGameCount < openings_ || player->levelNo < level_))
            return "the player record was reset: " + text;
        if (!inFlight && printed.any && text != printed.player)
            return "the player record is not the one printed last: " + text + " against " + printed.player;
        openings_ = player->isOpeningGameCount;
        level_ = player->levelNo;
    } else if (!firstUser_.empty()) {
        return "the player record is gone";
    }

    const bool hasSnapshot = store->hasKey(JsonLevelSave::storeKey);
    const std::string snapshot = store->getString(JsonLevelSave::storeKey);
    const bool asPrinted = hasSnapshot == printed.hasSnapshot && snapshot == printed.snapshot;
    if (!asPrinted && !inFlight && printed.any)
        return "the snapshot is not the one printed last: " + snapshot + " against " + printed.snapshot;
    // Killed while the game ran: a write after the last print is fine, as long as it is whole.
    if (!asPrinted && hasSnapshot && !JsonRecord::parse<JsonLevelSave>(snapshot))
        return "the snapshot does not read: " + snapshot;
    return "";
}

KillHarness::Figures KillHarness::run(int runs) {
    Figures figures;
    for (int round = 0; round < runs; ++round) {
        Printed printed;
        bool inFlight = false;
        if (playAndKill(round, printed, inFlight))
            ++figures.kills;
        ++figures.runs;
        if (inFlight)
            ++figures.midway;
        // A round killed before it printed anything is measured against the last round's state, with
        // whatever its start-up wrote since allowed.
        const std::string problem = check(printed.any ? printed : last_, inFlight || !printed.any);
        if (printed.any)
            last_ = printed;
        if (!problem.empty()) {
            ++figures.losses;
            figures.problems.push_back("run " + std::to_string(round) + ": " + problem);
        }
    }
    return figures;
}

} // namespace sk::test
