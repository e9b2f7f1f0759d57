#pragma once
// One run of the built game under the play driver, talked to over its pipes: commands, the JSON answers,
// and the store it keeps in its data folder, read and edited between runs.

#include "engine/backends/sqlite/SqlitePrefStore.h"
#include "tests/driver/ProgramRun.h"

#include <nlohmann/json.hpp>

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace sk::test {

using Json = nlohmann::ordered_json;

class PlaySession {
  public:
    struct Options {
        std::string dataDir;
        uint64_t seed = 7;
        bool dev = false;
    };

    explicit PlaySession(const Options& options);

    // A command that prints nothing (wait, tap, key).
    void command(const std::string& line);
    // A command answered with one JSON line; null when no line came (the program ended).
    Json ask(const std::string& line);
    Json state() { return ask("state"); }
    Json prefs() { return ask("prefs"); }
    // The reports made since the start whose "extra_type" field is `type`, each as its table and
    // fields.
    std::vector<Json> reports(int type);
    // The log lines written since the last call.
    std::vector<std::string> log();
    void wait(double seconds);
    // Advances the clock `step` seconds at a time until `done` holds for the state or `limit` seconds
    // have passed; returns the last state.
    Json waitUntil(const std::function<bool(const Json&)>& done, double limit, double step = 0.25);

    // Both end the run and fail the test when a sanitizer reported anything on the way.
    ProgramRun::Result crash();
    ProgramRun::Result quit();

  private:
    ProgramRun run_;
};

// The store of a data folder whose program has ended; fails the test when it cannot be opened.
std::unique_ptr<SqlitePrefStore> openStore(const std::string& dataDir);
// One member of a stored JSON record changed, the rest of the record kept.
void setStoredMember(PrefStore& store, const std::string& key, const std::string& member, const Json& value);
// The player record's level number set to `levelNo`.
inline void setStoredLevelNo(PrefStore& store, int levelNo) {
    setStoredMember(store, "gameStr", "levelNo", levelNo);
}
// A stored JSON text parsed; null when the key is missing or holds no JSON.
Json storedJson(const Json& prefs, const std::string& key);

// The level plays and the loading screen, which takes every touch, has gone.
bool playingAndShown(const Json& state);

// The "state" of each stall or spot of a state's list, in order.
std::vector<int> statesOf(const Json& elements);

// Lines of `lines` containing `text`.
int countContaining(const std::vector<std::string>& lines, const std::string& text);

} // namespace sk::test
