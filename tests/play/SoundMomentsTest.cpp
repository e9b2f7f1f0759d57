// What the player hears, through the built program: each moment of play names its sound in the state's
// `sound.last`, the settings panel's switches silence the effects and the music and are kept in the
// player record across a restart.

#include "tests/play/PlayDataDir.h"
#include "tests/play/PlaySession.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

namespace sk {
namespace {

using test::Json;
using test::PlayDataDir;
using test::PlaySession;

// serveFromSpotZero looks for this mode to learn that a stall took the customer.
constexpr int kWalkingToToilet = 3; // EnumPersonMode

// The game's states as a test reads them, with every sound each one lists kept in order.
class Ears {
  public:
    explicit Ears(PlaySession& game) : game(game) {}
    // Reading a state empties the program's list of sounds, so each read has to add its names to
    // `heard`. A state read straight from `game` takes its sounds with it, and has() never learns
    // of them.
    Json state() {
        Json s = game.state();
        // The answer is null once the program has ended; it is passed on so that callers can see
        // that.
        if (s.is_object())
            for (const auto& name : s["sound"]["last"])
                heard.push_back(name.get<std::string>());
        return s;
    }
    // Steps the clock like PlaySession::waitUntil, but reads through state(), so the sounds of the
    // steps in between are collected too. It can return at the limit without `done` holding, so
    // callers check again. A limit of 30 with the default step means at most 120 waits.
    Json waitUntil(const std::function<bool(const Json&)>& done, double limit, double step = 0.25) {
        Json s = state();
        // The object check comes before `done`, so no predicate is handed the null of an ended
        // program.
        for (double waited = 0; s.is_object() && !done(s) && waited < limit; waited += step) {
            game.wait(step);
            s = state();
        }
        return s;
    }
    // Searches everything collected since `heard` was last cleared, not just the latest state.
    bool has(const std::string& name) const {
        return std::find(heard.begin(), heard.end(), name) != heard.end();
    }
    std::string all() const {
        std::string out;
        for (const std::string& n : heard)
            out += (out.empty() ? "" : " ") + n;
        return out;
    }

    // Only a reference: the session must outlive its Ears.
    PlaySession& game;
    // Repeats are kept, in the order heard. The test clears it once the level shows.
    std::vector<std::string> heard;
};

// The first element on sale, as "stall I" or "spot I" (stalls first); "" when none is.
std::string firstOffer(const Json& s, int kind = 0) {
    // The list's name without its last letter is the word the tap command takes: index 4 of
    // "stalls" gives "stall 4". Kind 0 lets every offer through, while 2 asks for one sold for a
    // video only.
    for (const char* list : {"stalls", "spots"})
        for (const auto& e : s[list])
            if (e["state"] == 1 && (kind == 0 || e["kind"] == kind))
                return std::string(list).substr(0, std::string(list).size() - 1) + " " + e["index"].dump();
    return "";
}

// The empty check must come first, since element 0 of an empty list may not be read.
bool spotZeroReady(const Json& s) {
    return !s["spots"].empty() && s["spots"][0]["ready"] == true;
}

// The customer ready on spot 0 sent to the first open stall that takes it.
void serveFromSpotZero(Ears& ears) {
    Json s = ears.waitUntil(spotZeroReady, 30);
    // A failed assertion leaves only this function. The calling moment still runs its own wait,
    // with the test already marked as failed.
    ASSERT_TRUE(spotZeroReady(s)) << "no customer came to spot 0";
    // Walks the stalls as they stood before the first tap, skipping those not open (state 2) or
    // already full.
    for (const auto& stall : s["stalls"]) {
        if (stall["state"] != 2 || stall["full"] == true)
            continue;
        ears.game.command("tap spot 0");
        ears.game.command("tap stall " + stall["index"].dump());
        ears.game.wait(0.05);
        const Json after = ears.state();
        // The mode alone tells that the tap worked, because each moment calls this once, on a
        // level where nobody was sent before.
        for (const auto& c : after["customers"])
            if (c["mode"] == kWalkingToToilet)
                return;
    }
    FAIL() << "no stall took the customer";
}

// Every element bought with plenty of money, so the finish shows.
void buyOut(Ears& ears) {
    Json s = ears.state();
    // The bound ends the loop even if an offer is never bought. With 1.2 seconds a pass, that is
    // at most 48 seconds of play.
    for (int i = 0; i < 40; ++i) {
        const std::string offer = firstOffer(s);
        if (offer.empty())
            return;
        ears.game.command("tap " + offer + " price");
        ears.game.wait(1.2);
        // Read again after each purchase, since buying one element puts others on sale. Going
        // through `ears` also keeps any sound made meanwhile.
        s = ears.state();
    }
}

// One row of the table below: `edit` prepares the store before the run, `play` brings the moment
// about, and `sound` must then be among the names heard. Other sounds may be heard beside it.
struct MomentCase {
    const char* moment;
    const char* sound;
    // An edit of the store after a first short run; none starts on a fresh folder.
    std::function<void(PrefStore&)> edit;
    // Runs once the level shows and the start's sounds are dropped. It need not read the state at
    // its end, as the test does that.
    std::function<void(Ears&)> play;
};

// Changes the level snapshot that the short first run leaves in the store; the next start resumes
// from it with this money.
void withMoney(PrefStore& store, int money) {
    test::setStoredMember(store, "lastLevel", "moneyTotal", money);
}

TEST(PlaySound, EachMomentOfPlayNamesItsSound) {
    const MomentCase cases[] = {
        {"a customer selected", "select", nullptr,
         [](Ears& e) {
             ASSERT_TRUE(spotZeroReady(e.waitUntil(spotZeroReady, 30)));
             e.game.command("tap spot 0");
         }},
        {"a stall tapped with nobody selected", "buzz", nullptr,
         [](Ears& e) { e.game.command("tap stall 0"); }},
        {"a price tapped without the money", "buzz", nullptr,
         [](Ears& e) { e.game.command("tap " + firstOffer(e.state()) + " price"); }},
        {"a purchase", "purchase", [](PrefStore& s) { withMoney(s, 100); },
         [](Ears& e) { e.game.command("tap " + firstOffer(e.state()) + " price"); }},
        {"a customer sits down", "sit", nullptr,
         [](Ears& e) {
             serveFromSpotZero(e);
             // The predicate can ignore the state it is given: waitUntil has already added that
             // state's sounds to `heard` when it asks.
             e.waitUntil([&](const Json&) { return e.has("sit"); }, 30);
         }},
        {"the stall's door", "door", nullptr,
         [](Ears& e) {
             serveFromSpotZero(e);
             e.waitUntil([&](const Json&) { return e.has("door"); }, 30);
         }},
        {"a customer leaves the stall", "flush", nullptr,
         [](Ears& e) {
             serveFromSpotZero(e);
             // Leaving comes after the walk and the stay, so the limit is longer than the one for
             // sitting down.
             e.waitUntil([&](const Json&) { return e.has("flush"); }, 40);
         }},
        {"a coin lands", "coin", nullptr,
         [](Ears& e) {
             serveFromSpotZero(e);
             e.waitUntil([&](const Json&) { return e.has("coin"); }, 40);
         }},
        {"a rewarded video paid out", "reward",
         [](PrefStore& s) {
             test::setStoredMember(s, "gameStrAds", "isRewardedVideo", 1);
             // Stalls 0 and 1 stay open and 2 to 11 go on sale, giving the set-up's draw of
             // payment kinds ten chances of a video-only stall.
             test::setStoredMember(s, "lastLevel", "toiletOpenType",
                                   Json({2, 2, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1}));
         },
         [](Ears& e) {
             const std::string offer = firstOffer(e.state(), 2);
             ASSERT_FALSE(offer.empty()) << "nothing on sale for a video only";
             e.game.wait(1.2); // the video is ready about a second after start-up
             e.game.command("tap " + offer + " video");
             e.game.wait(0.1);
             e.game.command("ad complete");
             e.game.wait(0.05);
         }},
        {"the finish can be done", "finish", [](PrefStore& s) { withMoney(s, 30000); },
         [](Ears& e) { buyOut(e); }},
        {"the level ends", "fireworks", [](PrefStore& s) { withMoney(s, 30000); },
         [](Ears& e) {
             // The finish can be tapped only after everything is bought.
             buyOut(e);
             e.game.command("tap finish");
             e.game.wait(0.1);
         }},
        {"a button", "click", nullptr,
         [](Ears& e) {
             e.game.command("tap button GameUI/SettingsButton");
             e.game.command("tap button SettingsUI/Panel/ResumeButton");
         }},
    };
    // Each moment gets its own folder and its own run, so neither stored data nor sounds carry
    // over to the next.
    for (const MomentCase& c : cases) {
        SCOPED_TRACE(c.moment);
        const PlayDataDir dir;
        // A row with nullptr holds an empty function, which tests as false and must not be called.
        if (c.edit) {
            ASSERT_NO_FATAL_FAILURE(dir.runBrieflyThenEdit(c.edit));
        }
        PlaySession game({dir.path()});
        Ears ears(game);
        const Json start = ears.waitUntil(test::playingAndShown, 2, 0.1);
        ASSERT_TRUE(test::playingAndShown(start));
        EXPECT_EQ(start["sound"]["effects"], true);
        // Sounds made while the level was loading must not pass for the moment's own.
        ears.heard.clear();
        c.play(ears);
        // Collects what sounded after the last read in `play`; several moments only send taps and
        // read nothing themselves.
        ears.state();
        EXPECT_TRUE(ears.has(c.sound)) << "heard: " << ears.all();
        EXPECT_EQ(game.quit().exitCode, 0);
    }
}

TEST(PlaySound, ALaterStateListsOnlyWhatPlayedSinceTheLastOne) {
    const PlayDataDir dir;
    PlaySession game({dir.path()});
    ASSERT_TRUE(test::playingAndShown(game.waitUntil(test::playingAndShown, 2, 0.1)));
    game.command("tap stall 0");
    game.command("tap stall 0");
    // Two refused taps give two entries, so repeats are not merged. The next read, with no wait
    // between, finds the list empty.
    EXPECT_EQ(game.state()["sound"]["last"], Json({"buzz", "buzz"}));
    EXPECT_EQ(game.state()["sound"]["last"], Json::array());
    EXPECT_EQ(game.quit().exitCode, 0);
}

TEST(PlaySound, TheSwitchesSilenceTheirSoundsAndAreKeptInThePlayerRecord) {
    const PlayDataDir dir;
    {
        PlaySession game({dir.path()});
        Json s = game.waitUntil(test::playingAndShown, 2, 0.1);
        ASSERT_TRUE(test::playingAndShown(s));
        EXPECT_EQ(s["sound"]["music"], true);
        EXPECT_EQ(s["sound"]["musicPlaying"], true) << "the music plays from the start";

        game.command("tap button GameUI/SettingsButton");
        EXPECT_EQ(game.state()["settings"]["open"], true);
        // One tap on each turns it off.
        for (const char* button : {"SoundButton", "MusicButton", "VibrationButton"})
            game.command(std::string("tap button SettingsUI/Panel/") + button);
        s = game.state();
        EXPECT_EQ(s["sound"]["effects"], false);
        EXPECT_EQ(s["sound"]["music"], false);
        EXPECT_EQ(s["sound"]["musicPlaying"], false);
        // Read from the store while the panel is still open: a switch is saved when tapped, not on
        // closing or quitting.
        const Json record = test::storedJson(game.prefs(), "gameStr");
        EXPECT_EQ(record["isSound"], false);
        EXPECT_EQ(record["isMusic"], false);
        EXPECT_EQ(record["isVibration"], false);

        game.command("tap button SettingsUI/Panel/ResumeButton");
        EXPECT_EQ(game.state()["settings"]["open"], false);
        // With effects on, this same tap gives a "buzz", as the test above shows, so an empty list
        // here is the switch's doing.
        game.command("tap stall 0");
        EXPECT_EQ(game.state()["sound"]["last"], Json::array()) << "no effect sounds while they are off";
        EXPECT_EQ(game.quit().exitCode, 0);
    }
    {
        PlaySession game({dir.path()});
        Json s = game.waitUntil(test::playingAndShown, 2, 0.1);
        EXPECT_EQ(s["sound"]["effects"], false) << "kept across a restart";
        EXPECT_EQ(s["sound"]["music"], false);
        EXPECT_EQ(s["sound"]["musicPlaying"], false);
        // Vibration is checked in the stored record, where its switch is kept.
        EXPECT_EQ(test::storedJson(game.prefs(), "gameStr")["isVibration"], false);

        game.command("tap button GameUI/SettingsButton");
        game.command("tap button SettingsUI/Panel/MusicButton");
        s = game.state();
        EXPECT_EQ(s["sound"]["music"], true);
        EXPECT_EQ(s["sound"]["musicPlaying"], true) << "switched on, the music plays again";
        // This tap is heard itself, as effects are on again by the time it clicks. The settings
        // and music taps before it were silent.
        game.command("tap button SettingsUI/Panel/SoundButton");
        game.command("tap button SettingsUI/Panel/ResumeButton");
        game.command("tap stall 0");
        EXPECT_EQ(game.state()["sound"]["last"], Json({"click", "click", "buzz"}))
            << "the switch back on, the resume button and the refused tap";
        EXPECT_EQ(game.quit().exitCode, 0);
    }
}

} // namespace
} // namespace sk
