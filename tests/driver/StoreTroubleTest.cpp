// The game on a store in trouble, as a player meets it: a damaged file, a folder that cannot be written,
// a full disk, a file-size limit. Through the built program: what the player is told (the notice, via
// `state`), that every key that could still be read is there to play on, and that damage is dealt with
// once.

#include "tests/data/StoreFile.h"
#include "tests/data/TempDir.h"
#include "tests/driver/ProgramRun.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <thread>

namespace sk {
namespace {

using test::ProgramRun;
using test::StoreFile;
using test::TempDir;
using Json = nlohmann::json;
namespace fs = std::filesystem;

constexpr const char* restoredText = "Saved game was damaged: progress restored";
constexpr const char* lostText = "Saved game was damaged: progress could not be restored";
constexpr const char* notSavedText = "Progress will not be saved this time";

std::vector<std::string> headless(const std::string& dataDir) {
    return {"play", "--headless", "--seed", "3", "--data-dir", dataDir};
}

std::vector<Json> answers(const std::string& out) {
    std::vector<Json> all;
    std::istringstream in(out);
    for (std::string line; std::getline(in, line);)
        if (Json::accept(line))
            all.push_back(Json::parse(line));
    return all;
}

// Mounts and limits need a mount namespace of our own; where there is none, those cases cannot run.
bool namespacesWork() {
    return std::system("unshare -rm true >/dev/null 2>&1") == 0;
}

size_t copiesIn(const std::string& dir) {
    size_t n = 0;
    for (const auto& entry : fs::directory_iterator(dir))
        if (entry.path().filename().string().rfind("prefs.db.damaged", 0) == 0)
            ++n;
    return n;
}

// The value as played on: the player record counts each launch, so of it the player and the level.
Json kept(const std::string& key, const Json& value) {
    if (key != "gameStr" || !value.is_string() || !Json::accept(value.get<std::string>()))
        return value;
    const Json record = Json::parse(value.get<std::string>());
    return Json{{"userLocalID", record.value("userLocalID", "")}, {"levelNo", record.value("levelNo", 0)}};
}

// A folder after a played launch, with enough more keys that the rows lie on several pages. `stored`
// holds every key with its value as `prefs` prints it.
struct PlayedFolder {
    TempDir tmp;
    std::string dir = tmp.file("data");
    std::string file = dir + "/prefs.db";
    StoreFile raw{file};
    Json stored;

    PlayedFolder() {
        const auto r = ProgramRun::run(headless(dir), "wait 1\nquit\n");
        EXPECT_EQ(r.exitCode, 0) << r.err;
        // Progress worth keeping: the player at level 7.
        EXPECT_EQ(raw.exec("UPDATE prefs SET value = replace(value, '\"levelNo\":1,', '\"levelNo\":7,')"
                           " WHERE key = 'gameStr'"),
                  "");
        for (int i = 0; i < 60; ++i) {
            const std::string key = "h.filler." + std::to_string(100 + i);
            const std::string value(300, char('a' + i % 26));
            EXPECT_EQ(raw.exec("INSERT INTO prefs VALUES ('" + key + "', 'string', '" + value + "')"), "");
        }
        const auto dump = answers(ProgramRun::run(headless(dir), "prefs\nquit\n").out);
        stored = dump.empty() ? Json::object() : dump[0];
        EXPECT_EQ(kept("gameStr", stored.value("gameStr", Json()))["levelNo"], 7);
    }

    // The keys a reader can still get at one by one, with their values.
    Json readable() const {
        Json out = Json::object();
        for (const auto& [key, value] : stored.items())
            if (raw.query("SELECT count(*) FROM prefs WHERE key = '" + key + "'") == "1")
                out[key] = value;
        return out;
    }
};

void writeFile(const std::string& path, const std::string& bytes) {
    std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
}

TEST(StoreTrouble, ThePlayerIsToldAndEveryReadableKeyIsPlayedOn) {
    struct Case {
        const char* name;
        std::function<void(PlayedFolder&)> damage; // to the closed store, before the launch
        std::string setUp;                         // shell lines before the program starts; D: the folder
        const char* status;
        const char* notice; // null: none
        bool damaged;       // a copy of the file is kept
    };
    const Case cases[] = {
        {"a damaged page", [](PlayedFolder& f) { ASSERT_TRUE(f.raw.damagePageHolding("h.filler.130")); }, "",
         "restored", restoredText, true},
        {"a file that is not a store", [](PlayedFolder& f) { writeFile(f.file, "these are not the rows\n"); },
         "", "lost", lostText, true},
        {"a garbage write-ahead log",
         [](PlayedFolder& f) { writeFile(f.file + "-wal", std::string(9000, '\x5a')); }, "", "ok", nullptr,
         false},
        {"a read-only folder", nullptr, "mount --bind D D && mount -o remount,bind,ro D", "notSaved",
         notSavedText, false},
        {"a full disk", nullptr,
         "cp -a D/. D.stage && mount -t tmpfs -o size=160k tmpfs D && cp -a D.stage/. D/ && "
         "(head -c 10m /dev/zero > D/fill 2>/dev/null; true)",
         "notSaved", notSavedText, false},
        {"a file-size limit", nullptr, "ulimit -f 0", "notSaved", notSavedText, false},
    };
    const bool mounts = namespacesWork();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        if (!c.setUp.empty() && !mounts) {
            ADD_FAILURE() << "no mount namespace here (unshare -rm): case not run";
            continue;
        }
        PlayedFolder played;
        if (c.damage)
            c.damage(played);
        const Json readable = played.readable();
        std::string setUp = c.setUp;
        // Past each replacement, so a folder whose name holds a 'D' is not replaced again and again.
        const std::string quoted = "'" + played.dir + "'";
        for (size_t at = 0; (at = setUp.find('D', at)) != std::string::npos; at += quoted.size())
            setUp.replace(at, 1, quoted);
        const auto before = StoreFile(played.file).folder();

        const auto r =
            ProgramRun::run(headless(played.dir), "wait 1\nstate\nwait 4.5\nstate\nprefs\nquit\n", setUp);
        ASSERT_EQ(r.exitCode, 0) << r.err;
        const auto said = answers(r.out);
        ASSERT_EQ(said.size(), 3u) << r.out << r.err;
        EXPECT_EQ(said[0]["store"]["status"], c.status);
        EXPECT_EQ(said[0]["store"]["notice"], c.notice ? Json(c.notice) : Json(nullptr));
        EXPECT_EQ(said[1]["store"]["notice"], nullptr) << "the notice goes after a few seconds";
        for (const auto& [key, value] : readable.items())
            EXPECT_EQ(kept(key, said[2].value(key, Json())), kept(key, value))
                << key << " was readable but is not played on";
        EXPECT_LT(std::count(r.err.begin(), r.err.end(), '\n'), 40) << "a few lines, not thousands:\n"
                                                                    << r.err;
        if (!c.setUp.empty() && c.setUp.find("ulimit") == std::string::npos) {
            EXPECT_EQ(StoreFile(played.file).folder(), before) << "nothing written";
        }

        // The next launch on the same folder: damage was dealt with once, the store is sound.
        EXPECT_EQ(copiesIn(played.dir), c.damaged ? 1u : 0u);
        if (!c.setUp.empty())
            continue;
        const auto again = answers(ProgramRun::run(headless(played.dir), "wait 1\nstate\nprefs\nquit\n").out);
        ASSERT_EQ(again.size(), 2u);
        EXPECT_EQ(again[0]["store"]["status"], "ok");
        EXPECT_EQ(again[0]["store"]["notice"], nullptr);
        for (const auto& [key, value] : readable.items())
            EXPECT_EQ(kept(key, again[1].value(key, Json())), kept(key, value))
                << key << " lost on the next launch";
        EXPECT_EQ(copiesIn(played.dir), c.damaged ? 1u : 0u) << "a second copy of the same damage";
    }
}

TEST(StoreTrouble, ATapOnTheNoticeTakesItAway) {
    TempDir tmp;
    const std::string dir = tmp.file("data");
    fs::create_directories(dir);
    writeFile(dir + "/prefs.db", "not a store");
    const auto said = answers(ProgramRun::run(headless(dir),
                                              "wait 1\nstate\ntap button GameUI/StoreNotice/Panel\nwait 0.1\n"
                                              "state\nquit\n")
                                  .out);
    ASSERT_EQ(said.size(), 2u);
    EXPECT_EQ(said[0]["store"]["notice"], lostText);
    EXPECT_EQ(said[1]["store"]["notice"], nullptr);
    EXPECT_EQ(said[1]["store"]["status"], "lost") << "the status stays for the run";
}

// A disk that fills up during play: the player is told once, the last good state stays, and the next
// write once there is room again goes through.
TEST(StoreTrouble, ADiskThatFillsDuringPlayIsToldOnceAndWritingResumes) {
    if (!namespacesWork())
        GTEST_SKIP() << "no mount namespace here (unshare -rm)";
    TempDir tmp;
    const std::string dir = tmp.file("data");
    fs::create_directories(dir);
    std::vector<std::string> args = headless(dir);
    args.push_back("--dev");
    ProgramRun game(args, "mount -t tmpfs -o size=2m tmpfs '" + dir + "'");
    ASSERT_TRUE(game.started());
    auto ask = [&game](const std::string& command) {
        game.send(command + "\n");
        const auto line = game.readLine();
        return line && Json::accept(*line) ? Json::parse(*line) : Json();
    };
    const Json first = ask("wait 1\nprefs");
    ASSERT_TRUE(first.contains("gameStr")) << first.dump();
    EXPECT_EQ(ask("state")["store"]["status"], "ok");

    // The disk fills, seen through the game's own mount namespace.
    const std::string inside = "/proc/" + std::to_string(game.pid()) + "/root" + dir;
    ASSERT_NE(std::system(("head -c 10m /dev/zero > '" + inside + "/fill' 2>/dev/null").c_str()), -1);
    const Json failed = ask("key P\nwait 0.2\nkey P\nwait 0.2\nstate");
    EXPECT_EQ(failed["store"]["status"], "notSaved");
    EXPECT_EQ(failed["store"]["notice"], "Progress could not be saved");
    EXPECT_EQ(ask("prefs"), first) << "the last good state stays";
    EXPECT_EQ(ask("wait 4.5\nstate")["store"]["notice"], nullptr);

    fs::remove(inside + "/fill");
    EXPECT_EQ(ask("key P\nwait 0.2\nprefs"), Json::object()) << "the next write goes through";
    EXPECT_EQ(ask("state")["store"]["notice"], nullptr) << "told once";
    game.send("quit\n");
    EXPECT_EQ(game.finish().exitCode, 0);
}

} // namespace
} // namespace sk
