// The built program as a user and a support tool meet it: help texts, exit codes, the play driver's
// answers over pipes, and what the store holds after a run.

#include "app/headless/DriverScript.h"
#include "engine/backends/sqlite/SqlitePrefStore.h"
#include "tests/data/TempDir.h"
#include "tests/driver/ProgramRun.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <filesystem>
#include <fstream>
#include <sstream>

namespace sk {
namespace {

using test::ProgramRun;
using test::TempDir;
using Json = nlohmann::json;
using namespace std::string_literals;

// A last line without a line break still counts, and empty lines are kept, so a stray blank line
// in the output shows up in jsonLines as an error.
std::vector<std::string> lines(const std::string& text) {
    std::vector<std::string> out;
    std::istringstream in(text);
    for (std::string l; std::getline(in, l);)
        out.push_back(l);
    return out;
}

// Each printed line parsed; a line that is not JSON fails the test.
std::vector<Json> jsonLines(const std::string& text) {
    // Json::parse throws on bad text, so accept is asked first. A bad line fails its own
    // expectation and is left out of the result, and the checks after it still run.
    std::vector<Json> out;
    for (const auto& l : lines(text)) {
        EXPECT_TRUE(Json::accept(l)) << "not one JSON line: " << l;
        if (Json::accept(l))
            out.push_back(Json::parse(l));
    }
    return out;
}

// Binary mode keeps carriage returns and NUL bytes as they are. The temporary stream closes at the
// end of its statement, so the file is complete before the program starts. The name is fixed: a
// second call in the same folder replaces the first script.
std::string writeScript(const TempDir& dir, const std::string& text) {
    const std::string path = dir.file("script.txt");
    std::ofstream(path, std::ios::binary) << text;
    return path;
}

// Each run gets its data folder from the test, so it neither reads nor changes a player's own
// store. Extra options go last.
std::vector<std::string> headless(const std::string& dataDir, std::vector<std::string> more = {}) {
    std::vector<std::string> args = {"play", "--headless", "--data-dir", dataDir};
    args.insert(args.end(), more.begin(), more.end());
    return args;
}

TEST(PlayProgram, HelpTextsGoToStandardOutputAndSucceed) {
    // The text is looked for anywhere in the output, so each case needs only a phrase that tells
    // its help text from the others. `--headless --help` must print help without starting a game.
    const std::vector<std::pair<std::vector<std::string>, std::string>> cases = {
        {{"--help"}, "usage: stallkeeper"},
        {{"-h"}, "usage: stallkeeper"},
        {{"play", "--help"}, "tap stall I"},
        {{"play", "--headless", "--help"}, "tap stall I"},
        {{"level", "--help"}, "usage: stallkeeper level check"},
        {{"prefs", "--help"}, "usage: stallkeeper prefs dump"},
    };
    for (const auto& [args, text] : cases) {
        const auto r = ProgramRun::run(args);
        EXPECT_EQ(r.exitCode, 0) << args[0] << " " << r.err;
        EXPECT_NE(r.out.find(text), std::string::npos) << args[0] << ": " << r.out;
        // Help that was asked for is no error, so nothing may go to standard error.
        EXPECT_EQ(r.err, "") << args[0];
    }
    // Both the program's and play's help list the play options.
    for (const char* option : {"--seed", "--data-dir", "--dev", "--script", "--headless"}) {
        EXPECT_NE(ProgramRun::run({"--help"}).out.find(option), std::string::npos) << option;
        EXPECT_NE(ProgramRun::run({"play", "--help"}).out.find(option), std::string::npos) << option;
    }
}

TEST(PlayProgram, UnknownOrMalformedOptionsAreErrorsWithExitTwo) {
    TempDir dir;
    struct Case {
        std::vector<std::string> args;
        std::string message;
    };
    // The cases cover misspelt options, a missing, malformed or empty value, a value where none
    // belongs, and wrong words for each subcommand. All share exit code 2, and the message is
    // matched as a part of standard error.
    const Case cases[] = {
        {{"--mutte"}, "unknown option '--mutte'"},
        {{"play", "--headless", "--sede", "4"}, "unknown option '--sede'"},
        {{"play", "--headless", "--seed"}, "--seed needs a value"},
        {{"play", "--headless", "--seed", "four"}, "--seed takes a whole number"},
        {{"play", "--headless", "--dev=yes"}, "--dev takes no value"},
        {{"play", "--headless", "--data-dir", ""}, "--data-dir needs a folder"},
        {{"plya"}, "unexpected word 'plya'"},
        {{"level", "show", "x"}, "level show takes a level number"},
        {{"level", "frob"}, "usage: stallkeeper level"},
        {{"prefs", "dump", "--bogus"}, "unexpected \"--bogus\""},
    };
    for (const Case& c : cases) {
        const auto r = ProgramRun::run(c.args);
        EXPECT_EQ(r.exitCode, 2) << c.args[0] << " " << c.message;
        EXPECT_NE(r.err.find(c.message), std::string::npos) << r.err;
        // A tool that reads standard output must never find an error there in place of an answer.
        EXPECT_EQ(r.out, "") << c.message;
    }
}

TEST(PlayProgram, AMalformedScriptIsRefusedWholeWithItsLineNumberBeforeAnythingIsStored) {
    TempDir dir;
    const std::string data = dir.file("data");
    const std::string script = writeScript(dir, "wait 1\n# a comment\n\nstate\ntap stall two\nquit\n");
    const auto r = ProgramRun::run(headless(data, {"--script", script}));
    EXPECT_EQ(r.exitCode, 2);
    EXPECT_EQ(r.out, "") << "not even the commands before the mistake run";
    EXPECT_NE(r.err.find(script + ": line 5: tap stall takes a list index"), std::string::npos) << r.err;
    // The folder has not been created by the test, so its absence shows that the script is checked
    // before the store is opened.
    EXPECT_FALSE(std::filesystem::exists(data)) << "the data folder was made, or the store opened";

    const auto missing = ProgramRun::run(headless(data, {"--script", dir.file("none.txt")}));
    EXPECT_EQ(missing.exitCode, 2);
    EXPECT_NE(missing.err.find("cannot open the script"), std::string::npos) << missing.err;
}

TEST(PlayProgram, AMalformedLineOnStandardInputStopsThereWithExitTwo) {
    TempDir dir;
    const auto r = ProgramRun::run(headless(dir.file("data")), "state\nwait -1\nstate\n");
    EXPECT_EQ(r.exitCode, 2);
    EXPECT_EQ(jsonLines(r.out).size(), 1u) << "the line before ran, the one after did not";
    EXPECT_NE(r.err.find("line 2: wait takes seconds"), std::string::npos) << r.err;
}

TEST(PlayProgram, NulBytesAndOverlongLinesOnStandardInputAreErrorsNamingTheLineAsInAScript) {
    TempDir dir;
    // With the "#" put in front, this makes a comment of exactly 4096 characters, the longest line
    // allowed. One more x makes it too long.
    const std::string longest(DriverScript::maxLineLength - 1, 'x');
    struct Case {
        const char* what;
        std::string input;
        // Fed again and again without an end, as /dev/zero would be.
        bool endless;
        int exitCode;
        // Standard error holds this, after "play: " (and, for the script, its path).
        std::string message;
        size_t answers;
    };
    // The s suffix keeps the NUL bytes; a plain literal would end at the first one. In the first
    // case the text before the NUL is the valid command "wait 1", so a reader that stopped there
    // would run it unnoticed. The NUL is the seventh character, counted from 1. In the CRLF case
    // the two carriage returns that end the 4096-character comment do not count towards its
    // length.
    const Case cases[] = {
        {"a NUL inside a line", "wait 1\0\n0\nstate\n"s, false, 2, "line 1: holds a NUL byte (character 7)",
         0},
        {"a NUL between a tap's digits", "state\ntap 5\0\n40 1300\nstate\n"s, false, 2,
         "line 2: holds a NUL byte (character 6)", 1},
        {"a NUL at the start", "\0state\n"s, false, 2, "line 1: holds a NUL byte (character 1)", 0},
        {"a NUL after the longest line's characters", "#" + longest + "\0\n"s, false, 2,
         "line 1: holds a NUL byte (character 4097)", 0},
        {"a line over the limit", "state\n#" + longest + "x\nstate\n", false, 2,
         "line 2: longer than 4096 characters", 1},
        {"endless NULs", std::string(4096, '\0'), true, 2, "line 1: holds a NUL byte (character 1)", 0},
        {"an endless line", std::string(4096, 'x'), true, 2, "line 1: longer than 4096 characters", 0},
        {"CRLF lines", "wait 1\r\nstate\r\n#" + longest + "\r\r\n", false, 0, "", 1},
        {"a good script", "# set-up\n\nwait 0.5\nstate\n#" + longest + "\nstate", false, 0, "", 2},
    };
    for (const Case& c : cases) {
        ProgramRun p(headless(dir.file("data")));
        ASSERT_TRUE(p.started());
        // Endless input has no line break to wait for, so the program has to give up on the line
        // by itself and close its end. Reading on until the line was complete would never finish.
        if (c.endless)
            EXPECT_TRUE(p.sendUntilClosed(c.input, 60)) << c.what << ": still reading";
        else
            p.send(c.input);
        p.closeInput();
        const auto r = p.finish();
        EXPECT_EQ(r.exitCode, c.exitCode) << c.what << ": " << r.err;
        EXPECT_EQ(jsonLines(r.out).size(), c.answers) << c.what << ": the lines before ran, none after";
        if (!c.message.empty()) {
            // With "play: " in front and the line break behind, the whole message is compared
            // here, not just its start.
            EXPECT_NE(r.err.find("play: " + c.message + "\n"), std::string::npos) << c.what << ": " << r.err;
        }
        // Endless input cannot be written to a file, so those cases are tried on standard input
        // only.
        if (c.endless)
            continue;
        // The same bytes as a script are refused with the same message, before anything runs.
        const std::string script = writeScript(dir, c.input);
        const auto s = ProgramRun::run(headless(dir.file("data"), {"--script", script}));
        EXPECT_EQ(s.exitCode, c.exitCode) << c.what << " as a script: " << s.err;
        if (!c.message.empty()) {
            // The script's path comes before the line number; apart from that the two messages are
            // the same.
            EXPECT_NE(s.err.find("play: " + script + ": " + c.message + "\n"), std::string::npos)
                << c.what << " as a script: " << s.err;
        }
    }
}

TEST(PlayProgram, WaitsAndTapsRunWholeFramesOfASixtiethOnTheSimulatedClock) {
    TempDir dir;
    const auto r = ProgramRun::run(headless(dir.file("data"), {"--seed", "42"}),
                                   "state\nwait 0.5\nstate\nkey A\nstate\nhold Left 0.25\nstate\n"
                                   "tap 10 20\nstate\nwait 0\nstate\nwait 0.008\nstate\nwait 0.009\nstate\n");
    ASSERT_EQ(r.exitCode, 0) << r.err;
    const auto states = jsonLines(r.out);
    // Running totals, one for each `state`: wait 0.5 adds 30, a key 1, a hold of 0.25 adds 15, a
    // tap 2. Then "wait 0" and "wait 0.008" add nothing, and 0.009 rounds up to one frame, which
    // makes 49.
    const int frames[] = {0, 30, 31, 46, 48, 48, 48, 49};
    ASSERT_EQ(states.size(), std::size(frames));
    for (size_t i = 0; i < states.size(); ++i) {
        // The times are compared with a small tolerance, since a sum of sixtieths is not exact in
        // floating point.
        EXPECT_NEAR(states[i]["time"].get<double>(), frames[i] / 60.0, 1e-4) << "state " << i;
        EXPECT_EQ(states[i]["seed"], 42u);
    }
}

TEST(PlayProgram, StateNamesEveryFieldAndASeedThatReplaysTheRun) {
    TempDir dir;
    const auto r = ProgramRun::run(headless(dir.file("data")), "state\n");
    ASSERT_EQ(r.exitCode, 0) << r.err;
    const auto states = jsonLines(r.out);
    ASSERT_EQ(states.size(), 1u);
    const Json& s = states[0];
    // Only the presence of the keys is checked. Their values depend on the game's progress, and a
    // test that fixed them would break with each change of a level.
    for (const char* key :
         {"time", "seed", "phase", "levelNumber", "definition", "money", "nextLevelValue", "hud", "camera",
          "finish", "isRewardedAdsOpen", "selectedSpot", "stalls", "spots"})
        EXPECT_TRUE(s.contains(key)) << key;
    for (const char* key : {"caption", "counter", "loading", "game", "end"})
        EXPECT_TRUE(s["hud"].contains(key)) << key;
    for (const char* key : {"area", "position", "euler"})
        EXPECT_TRUE(s["camera"].contains(key)) << key;
    for (const char* key : {"active", "alpha", "back2"})
        EXPECT_TRUE(s["finish"].contains(key)) << key;
    EXPECT_TRUE(s["stalls"].is_array());
    EXPECT_TRUE(s["spots"].is_array());
    // The seed has to be a whole number without a sign, so that it can be handed back to --seed as
    // it was printed.
    ASSERT_TRUE(s["seed"].is_number_unsigned());

    // Without --seed each run draws its own; the one printed replays it.
    const auto other = jsonLines(ProgramRun::run(headless(dir.file("data")), "state\n").out);
    ASSERT_EQ(other.size(), 1u);
    // Two runs without --seed must not share one. Equal seeds would point to a fixed default and
    // not to a fresh draw.
    EXPECT_NE(other[0]["seed"], s["seed"]);
    // Read as 64 bits, so that a large seed is not cut short or rounded on its way to the command
    // line.
    const std::string seed = std::to_string(s["seed"].get<uint64_t>());
    const auto again =
        jsonLines(ProgramRun::run(headless(dir.file("data"), {"--seed", seed}), "state\n").out);
    ASSERT_EQ(again.size(), 1u);
    EXPECT_EQ(again[0]["seed"], s["seed"]);
}

TEST(PlayProgram, PrefsPrintsEveryStoredKeyWithItsKind) {
    TempDir dir;
    const std::string data = dir.file("data");
    std::filesystem::create_directories(data);
    {
        // The inner block closes the store before the program opens the same file.
        std::string error;
        auto store = SqlitePrefStore::open(dir.file("data/prefs.db"), error);
        ASSERT_TRUE(store) << error;
        store->setInt("count", -7);
        store->setString("numberText", "42");
        // The value holds quotes, a line break and a two-byte character, which are the things that
        // could break an answer out of its single line or change on the way.
        store->setString("record", "{\"a\":\"\xC4\x9F\"}\n\"quoted\"");
    }
    const auto r = ProgramRun::run(headless(data), "prefs\n");
    ASSERT_EQ(r.exitCode, 0) << r.err;
    const auto answers = jsonLines(r.out);
    ASSERT_EQ(answers.size(), 1u);
    const Json& p = answers[0];
    EXPECT_EQ(p["count"], -7);
    // A comparison with the number 42 would fail here, so the stored kind is seen to decide how a
    // value is printed, not what the text looks like.
    EXPECT_EQ(p["numberText"], "42") << "a text stays a text";
    EXPECT_EQ(p["record"], "{\"a\":\"\xC4\x9F\"}\n\"quoted\"");
    // The game may add keys of its own at start-up; these three came through unchanged.
}

TEST(PlayProgram, LogGivesTheLinesWrittenSinceTheLastLogAndTheyAlsoGoToStandardError) {
    TempDir dir;
    // A file where the data folder should be: the store cannot open, which the log says.
    const std::string data = dir.file("data");
    // A file cannot serve as a folder, so opening the store must fail. The run still ends with
    // exit code 0: the game plays on without its saved data and says so in the log.
    std::ofstream(data) << "not a folder";
    const auto r = ProgramRun::run(headless(data), "log\nlog\n");
    ASSERT_EQ(r.exitCode, 0) << r.err;
    const auto answers = jsonLines(r.out);
    ASSERT_EQ(answers.size(), 2u);
    ASSERT_TRUE(answers[0]["log"].is_array());
    bool mentioned = false;
    for (const auto& line : answers[0]["log"]) {
        // One line that names the store is enough. Every line, whichever it is, must also be found
        // on standard error.
        mentioned = mentioned || line.get<std::string>().find("Store:") != std::string::npos;
        EXPECT_NE(r.err.find(line.get<std::string>()), std::string::npos) << line;
    }
    EXPECT_TRUE(mentioned) << answers[0].dump();
    EXPECT_EQ(answers[1]["log"], Json::array()) << "the second log repeats nothing";
}

TEST(PlayProgram, CrashExitsAtOnceAndKeepsWhatTheStoreHeldAlready) {
    TempDir dir;
    const std::string data = dir.file("data");
    std::filesystem::create_directories(data);
    {
        std::string error;
        auto store = SqlitePrefStore::open(dir.file("data/prefs.db"), error);
        ASSERT_TRUE(store) << error;
        store->setInt("before", 1);
    }
    // `prefs` records what the store held just before the crash. No frame runs between the two
    // commands, so the game has no chance to write anything more in between.
    const auto r = ProgramRun::run(headless(data), "wait 1\nprefs\ncrash\nstate\n");
    // A crash has an exit code of its own, apart from the 0 of a normal end and the 2 of a
    // mistaken command.
    EXPECT_EQ(r.exitCode, 137);
    const auto answers = jsonLines(r.out);
    ASSERT_EQ(answers.size(), 1u) << "the prefs line was flushed before the crash, nothing after it ran";
    EXPECT_EQ(answers[0]["before"], 1);

    // Everything the game had written by then is there, as it read before the crash.
    std::string error;
    auto store = SqlitePrefStore::open(dir.file("data/prefs.db"), error);
    ASSERT_TRUE(store) << error;
    // The store is rebuilt in the shape that `prefs` prints, integers as numbers and the rest as
    // text, so that the two can be compared whole. A lost, added or changed key would show.
    Json after = Json::object();
    for (const auto& key : store->keys())
        after[key] = store->isInt(key) ? Json(store->getInt(key)) : Json(store->getString(key));
    EXPECT_EQ(after, answers[0]);
}

// --dev is the development build switch: only then does the game's reset key (P) erase the store.
TEST(PlayProgram, TheDevelopmentSwitchReachesTheGame) {
    for (const bool dev : {false, true}) {
        // Each round gets a fresh folder, so what the first run stored cannot pass for something
        // the second one wrote.
        TempDir dir;
        std::vector<std::string> more = {"--seed", "1"};
        if (dev)
            more.push_back("--dev");
        // The same commands run both times and only --dev differs. After the key come 12 frames
        // (0.2 x 60) in which the game can act on it.
        const auto r =
            ProgramRun::run(headless(dir.file("data"), more), "wait 1\nprefs\nkey P\nwait 0.2\nprefs\n");
        ASSERT_EQ(r.exitCode, 0) << r.err;
        const auto answers = jsonLines(r.out);
        ASSERT_EQ(answers.size(), 2u);
        // Without something in the store, an empty answer after the reset would prove nothing.
        EXPECT_FALSE(answers[0].empty()) << "start-up stored nothing";
        if (dev)
            EXPECT_TRUE(answers[1].empty()) << answers[1].dump();
        else
            EXPECT_EQ(answers[1], answers[0]) << "the reset key worked without --dev";
    }
}

TEST(PlayProgram, TheEndOfStandardInputMeansQuit) {
    TempDir dir;
    // No input at all is a complete run: it succeeds and prints nothing.
    const auto none = ProgramRun::run(headless(dir.file("data")), "");
    EXPECT_EQ(none.exitCode, 0) << none.err;
    EXPECT_EQ(none.out, "");
    // A last line without its line break still runs.
    const auto last = ProgramRun::run(headless(dir.file("data")), "wait 0.5\nstate");
    EXPECT_EQ(last.exitCode, 0) << last.err;
    EXPECT_EQ(jsonLines(last.out).size(), 1u);
    // So does a script's end.
    const auto script =
        ProgramRun::run(headless(dir.file("data"), {"--script", writeScript(dir, "state\n")}));
    EXPECT_EQ(script.exitCode, 0) << script.err;
    EXPECT_EQ(jsonLines(script.out).size(), 1u);
}

TEST(PlayProgram, EachAnswerReachesAReaderOnAPipeAtOnce) {
    TempDir dir;
    ProgramRun p(headless(dir.file("data"), {"--seed", "5"}));
    ASSERT_TRUE(p.started());
    p.send("state\n");
    // The input is still open here. An answer held back in an output buffer until the program ends
    // would leave this read without a line.
    const auto first = p.readLine();
    ASSERT_TRUE(first) << "no answer while the program still waits for more input";
    EXPECT_EQ(Json::parse(*first)["seed"], 5u);
    p.send("wait 1\nstate\n");
    const auto second = p.readLine();
    ASSERT_TRUE(second);
    // The first `state` came at time 0 and ran no frame, so one wait of a second puts the clock at
    // 1.0.
    EXPECT_NEAR(Json::parse(*second)["time"].get<double>(), 1.0, 1e-4);
    p.send("quit\n");
    const auto end = p.finish();
    EXPECT_EQ(end.exitCode, 0) << end.err;
    // Both answers were taken by readLine already, and `quit` prints none, so nothing may be left
    // over.
    EXPECT_EQ(end.out, "");
}

TEST(PlayProgram, ATapOnSomethingThatDoesNotExistEndsTheRunWithItsLineNumber) {
    TempDir dir;
    const auto r = ProgramRun::run(headless(dir.file("data")), "state\n\ntap stall 999\nstate\n");
    EXPECT_EQ(r.exitCode, 2);
    EXPECT_EQ(jsonLines(r.out).size(), 1u);
    EXPECT_NE(r.err.find("line 3: tap stall 999: there is no stall 999"), std::string::npos) << r.err;
}

} // namespace
} // namespace sk
