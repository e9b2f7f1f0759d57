// The game as a player first meets it: the level it starts on, built from its definition, the HUD, and
// the development reset key.

#include "flow/BuiltInLevels.h"
#include "tests/play/PlayDataDir.h"
#include "tests/play/PlaySession.h"

#include <gtest/gtest.h>

#include <sstream>

namespace sk {
namespace {

using test::Json;
using test::PlayDataDir;
using test::PlaySession;
using test::statesOf;

// Empty pieces in the middle are kept, but none follows a closing separator: "a,,b" gives three
// pieces, "a;b;" gives two, and an empty text gives none.
std::vector<std::string> split(std::string_view text, char by) {
    std::vector<std::string> out;
    std::string part;
    std::istringstream in{std::string(text)};
    while (std::getline(in, part, by))
        out.push_back(part);
    return out;
}

// The first state of every stall and spot as the definition's element records write it.
struct FirstStates {
    // Indexed by the element's own number; -1 marks a number that no record names.
    std::vector<int> stalls, spots;
};

FirstStates firstStatesOf(int definition) {
    FirstStates out;
    // The third '*' part holds the element records, parted by ';', with their values parted by
    // ','. Of these, value 0 is the type, 1 the index and 6 the first state.
    const auto fields = split(BuiltInLevels::definition(definition), '*');
    if (fields.size() < 3)
        return out;
    for (const auto& record : split(fields[2], ';')) {
        const auto v = split(record, ',');
        if (v.size() < 7)
            continue;
        // The numbers are those the state reports: 2 open, 1 on sale, 0 closed. A "toilet" record
        // with index 2 and "ready" puts 1 in stalls[2].
        const int state = v[6] == "open" ? 2 : v[6] == "ready" ? 1 : 0;
        auto& list = v[0] == "toilet" ? out.stalls : out.spots;
        const size_t index = size_t(std::stoi(v[1]));
        // Records may come in any order, so the list grows to fit. A gap stays -1, which matches
        // no real state and fails the comparison.
        if (list.size() <= index)
            list.resize(index + 1, -1);
        list[index] = state;
    }
    return out;
}

// What a start on level `levelNumber` shows one second in.
void expectFreshStart(const Json& s, int levelNumber, int definition) {
    ASSERT_TRUE(s.is_object());
    EXPECT_EQ(s["phase"], "playing");
    EXPECT_EQ(s["levelNumber"], levelNumber);
    EXPECT_EQ(s["definition"], definition);
    EXPECT_EQ(s["money"], 0);
    EXPECT_EQ(s["camera"]["area"], 0);
    // The caption shows the level number, not the definition: level 7 is played on definition 1
    // but reads "Level 7".
    EXPECT_EQ(s["hud"]["caption"], "Level " + std::to_string(levelNumber));
    EXPECT_EQ(s["hud"]["counter"], "0");
    EXPECT_EQ(s["hud"]["loading"], false);
    EXPECT_EQ(s["hud"]["game"], true);
    EXPECT_EQ(s["hud"]["end"], false);
    // The expected states come from the definition's text, so a changed definition needs no change
    // here.
    const FirstStates first = firstStatesOf(definition);
    EXPECT_EQ(statesOf(s["stalls"]), first.stalls) << "definition " << definition;
    EXPECT_EQ(statesOf(s["spots"]), first.spots) << "definition " << definition;
}

TEST(PlayStart, AFirstStartPlaysLevelOneAndTheResetKeyWorksOnlyInTheDevelopmentBuild) {
    for (const bool dev : {false, true}) {
        SCOPED_TRACE(dev ? "--dev" : "no --dev");
        const PlayDataDir dir;
        PlaySession game({dir.path(), 7, dev});
        game.wait(1);
        expectFreshStart(game.state(), 1, 1);
        // Taken before the key press, to compare the whole store with afterwards.
        const Json before = game.prefs();
        EXPECT_TRUE(before.contains("gameStr") && before.contains("lastLevel")) << before.dump();

        game.command("key P");
        game.wait(0.1);
        const Json after = game.prefs();
        if (dev)
            EXPECT_EQ(after, Json::object()) << "the reset key deletes every key, the snapshot too";
        else
            EXPECT_EQ(after, before) << "without the development switch P does nothing";
        // The program has to end before withStore opens its store.
        EXPECT_EQ(game.quit().exitCode, 0);

        ASSERT_NO_FATAL_FAILURE(dir.withStore([&](PrefStore& store) {
            // Empty exactly when the development switch was on.
            EXPECT_EQ(store.keys().empty(), dev) << "what the driver showed is what stays stored";
        }));
    }
}

TEST(PlayStart, AStoredLevelNumberPlaysItsPlaceInTheCycleOfSixDefinitions) {
    const PlayDataDir dir;
    // A first run makes the player record.
    dir.runBriefly();
    // After level 6 the definitions start over: 7 gives (7 - 1) % 6 + 1 = 1, and 14 gives 13 % 6 +
    // 1 = 2.
    const struct { int levelNumber, definition; } cases[] = {{2, 2}, {6, 6}, {7, 1}, {14, 2}};
    for (const auto& c : cases) {
        SCOPED_TRACE("level " + std::to_string(c.levelNumber));
        // Done anew for each case, because the run before leaves its own snapshot, which the next
        // start would resume.
        ASSERT_NO_FATAL_FAILURE(dir.withStore([&](PrefStore& store) {
            test::setStoredLevelNo(store, c.levelNumber);
            // Without a snapshot the stored number decides.
            store.deleteKey("lastLevel");
        }));
        PlaySession game({dir.path()});
        game.wait(1);
        expectFreshStart(game.state(), c.levelNumber, c.definition);
        EXPECT_EQ(game.quit().exitCode, 0);
    }
}

} // namespace
} // namespace sk
