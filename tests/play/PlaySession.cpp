/*
 * Drives one run of the game by writing text lines to it and reading back one JSON line for each
 * question asked. Plain commands wait for no answer, so a test sees their effect by asking
 * afterwards. A run ends through quit or crash, which collect its exit code and output. The free
 * functions at the end edit stored records and pick values out of the answers.
 */
#include "tests/play/PlaySession.h"

#include <gtest/gtest.h>

#include <cmath>
#include <sstream>

namespace sk::test {

namespace {

std::vector<std::string> arguments(const PlaySession::Options& o) {
    // Reporting off: the runs keep their records (the driver's `sent`) and post nothing to whatever
    // may listen on this machine.
    std::vector<std::string> args = {"play",     "--headless", "--seed",     std::to_string(o.seed),
                                     "--server", "",           "--data-dir", o.dataDir};
    if (o.dev)
        args.push_back("--dev");
    return args;
}

// Default stream formatting gives up to six significant digits without trailing zeros: 0.1 is sent
// as "0.1", 21 / 60.0 as "0.35".
std::string seconds(double s) {
    std::ostringstream out;
    out << s;
    return out.str();
}

} // namespace

// EXPECT rather than ASSERT, since ASSERT returns from the function and cannot be used in a
// constructor.
PlaySession::PlaySession(const Options& options) : run_(arguments(options)) {
    EXPECT_TRUE(run_.started()) << "the program did not start: " << SK_PROGRAM;
}

void PlaySession::command(const std::string& line) {
    run_.send(line + "\n");
}

Json PlaySession::ask(const std::string& line) {
    run_.send(line + "\n");
    const auto answer = run_.readLine();
    if (!answer) {
        ADD_FAILURE() << "no answer to \"" << line << "\"";
        return nullptr;
    }
    // Checked first because parse throws on malformed text; this way the test gets a recorded
    // failure and a null answer.
    if (!Json::accept(*answer)) {
        ADD_FAILURE() << "not one JSON line: " << *answer;
        return nullptr;
    }
    return Json::parse(*answer);
}

std::vector<std::string> PlaySession::log() {
    std::vector<std::string> lines;
    const Json answer = ask("log");
    if (answer.is_object() && answer["log"].is_array())
        for (const auto& l : answer["log"])
            lines.push_back(l.get<std::string>());
    return lines;
}

std::vector<Json> PlaySession::reports(int type) {
    std::vector<Json> out;
    const Json answer = ask("sent");
    if (!answer.is_object() || !answer["sent"].is_array())
        return out;
    // Fields are name and value pairs with the value as text, so reports(1) matches ["extra_type",
    // "1"].
    for (const auto& record : answer["sent"])
        for (const auto& field : record["fields"])
            if (field.size() == 2 && field[0] == "extra_type" && field[1] == std::to_string(type))
                out.push_back(record);
    return out;
}

void PlaySession::wait(double s) {
    command("wait " + seconds(s));
}

// Running out of time is no failure here: the last state comes back either way, so the caller must
// check it. The limit counts the seconds requested: 2 with a step of 0.1 gives about 20 waits. A
// null state ends the loop early.
Json PlaySession::waitUntil(const std::function<bool(const Json&)>& done, double limit, double step) {
    Json s = state();
    for (double waited = 0; !s.is_null() && !done(s) && waited < limit; waited += step) {
        wait(step);
        s = state();
    }
    return s;
}

namespace {

// A sanitizer report means the run touched memory or values it must not, whatever the answers said.
ProgramRun::Result checked(ProgramRun::Result r) {
    for (const char* report : {"runtime error:", "AddressSanitizer", "LeakSanitizer"})
        EXPECT_EQ(r.err.find(report), std::string::npos) << report << " in the game's output:\n" << r.err;
    return r;
}

} // namespace

ProgramRun::Result PlaySession::crash() {
    command("crash");
    return checked(run_.finish());
}

ProgramRun::Result PlaySession::quit() {
    command("quit");
    return checked(run_.finish());
}

std::unique_ptr<SqlitePrefStore> openStore(const std::string& dataDir) {
    std::string error;
    auto store = SqlitePrefStore::open(dataDir + "/prefs.db", error);
    EXPECT_TRUE(store) << error;
    return store;
}

// A failed ASSERT leaves only this function; the calling test goes on unless it checks for fatal
// failures.
void setStoredMember(PrefStore& store, const std::string& key, const std::string& member, const Json& value) {
    const std::string text = store.getString(key);
    ASSERT_TRUE(Json::accept(text)) << "no record under " << key << ": " << text;
    Json record = Json::parse(text);
    record[member] = value;
    ASSERT_TRUE(store.setString(key, record.dump()));
}

// Records are stored as JSON text inside a string, hence the second parse. A missing, non-string
// or malformed record gives null without failing the test.
Json storedJson(const Json& prefs, const std::string& key) {
    if (!prefs.is_object() || !prefs.contains(key) || !prefs[key].is_string())
        return nullptr;
    const std::string text = prefs[key].get<std::string>();
    return Json::accept(text) ? Json::parse(text) : Json(nullptr);
}

bool playingAndShown(const Json& state) {
    return state.is_object() && state["phase"] == "playing" && state["hud"]["loading"] == false;
}

std::vector<int> statesOf(const Json& elements) {
    std::vector<int> out;
    for (const auto& e : elements)
        out.push_back(e["state"].get<int>());
    return out;
}

// Counts lines, not occurrences: a line holding the text twice adds one.
int countContaining(const std::vector<std::string>& lines, const std::string& text) {
    int n = 0;
    for (const auto& l : lines)
        if (l.find(text) != std::string::npos)
            ++n;
    return n;
}

} // namespace sk::test
