// The development keys and the interstitial timer of the game controller.
#include "FlowScene.h"

#include "common/EnumGenericPersonProperties.h"
#include "engine/core/Input.h"
#include "engine/records/StoredRecord.h"
#include "fixtures/ToiletPC.h"
#include "fixtures/WaitPointPC.h"
#include "flow/LevelControl.h"
#include "level/LevelPC.h"
#include "services/KvPrefs.h"

#include <gtest/gtest.h>

namespace sk::test {
namespace {

// One step of the simulated world at 60 frames per second, in seconds.
constexpr double frame = 1.0 / 60;

// Counts elements whose state is 2. Each comparison adds 0 or 1, and empty list entries are passed
// over before their state is read.
int openElements(const LevelPC& level) {
    int n = 0;
    for (const auto& t : level.state().toiletPCsList)
        n += t && t->isOpenToilet == 2;
    for (const auto& w : level.state().waitPointPCsList)
        n += w && w->isOpened == 2;
    return n;
}

// The frame after the tap is what lets the game react; without it the key would still be waiting
// when the caller checks the result.
void press(FlowScene& s, Key key) {
    s.world.input().tapKey(key);
    s.world.advance(frame);
}

TEST(DevelopmentKeys, InertInTheShippedBuild) {
    // The flag passed to memoryServices is the one difference from the tests below, where the same
    // keys work.
    PlatformServices services = memoryServices(false);
    FlowScene s(services);
    s.startGame();
    LevelPC* level = s.level();
    ASSERT_NE(level, nullptr);
    const int open = openElements(*level);
    // Held for half a second, which would bring in 100 per frame if the key were active.
    s.world.input().keyDown(Key::S);
    s.world.advance(0.5);
    s.world.input().keyUp(Key::S);
    for (Key key : {Key::T, Key::R, Key::Right})
        press(s, key);
    // Longer than the 0.4 s build delay, so a level change started by the Right key would be
    // complete by now.
    s.world.advance(1);
    // Comparing the pointer shows that the level was not replaced; comparing its number could miss
    // a rebuild of the same level.
    EXPECT_EQ(s.level(), level);
    EXPECT_EQ(level->state().moneyTotal, 0);
    EXPECT_EQ(openElements(*level), open);
}

TEST(DevelopmentKeys, HeldMoneyKeysAddEveryFrame) {
    struct Case {
        Key key;
        int32_t perFrame;
    };
    for (const Case c : {Case{Key::A, 10}, Case{Key::S, 100}}) {
        SCOPED_TRACE(c.perFrame);
        PlatformServices services = memoryServices(true);
        FlowScene s(services);
        s.startGame();
        s.world.input().keyDown(c.key);
        // Five frames with the key down give 5 * 10 = 50 for A and 5 * 100 = 500 for S.
        for (int i = 0; i < 5; ++i)
            s.world.advance(frame);
        s.world.input().keyUp(c.key);
        // Three more frames after the release must add nothing, so a key that stayed down would
        // show as a larger sum.
        s.world.advance(frame * 3);
        EXPECT_EQ(s.level()->state().moneyTotal, 5 * c.perFrame);
    }
}

TEST(DevelopmentKeys, OpenEverythingAndOpenTheNextElement) {
    PlatformServices services = memoryServices(true);
    FlowScene s(services);
    s.startGame();
    LevelPC* level = s.level();
    ASSERT_NE(level, nullptr);

    // R opens one element per press, through the purchase path.
    const int before = openElements(*level);
    for (int i = 1; i <= 3; ++i) {
        press(s, Key::R);
        // Checked after each press, so that one press opening two elements cannot be balanced by
        // another opening none.
        EXPECT_EQ(openElements(*level), before + i);
    }

    // T opens the rest and shows the finish.
    press(s, Key::T);
    // Compared with the full length of both lists, so an empty entry in either would fail here as
    // well.
    EXPECT_EQ(openElements(*level),
              int(level->state().toiletPCsList.size() + level->state().waitPointPCsList.size()));
    ASSERT_TRUE(level->state().nextAreaTrf);
    EXPECT_TRUE(level->state().nextAreaTrf->activeSelf());
}

TEST(DevelopmentKeys, NumberKeysSetTheNextRequirement) {
    using E = EnumGenericPersonProperties;
    struct Case {
        Key key;
        E kind;
    };
    PlatformServices services = memoryServices(true);
    FlowScene s(services);
    s.startGame();
    // All three cases share one scene. The Normal entry put in front pushes the previous result
    // back to index 1, so it cannot be mistaken for the result of this key.
    for (const Case c :
         {Case{Key::Num1, E::Number}, Case{Key::Num2, E::ToiletType}, Case{Key::Num3, E::Direction}}) {
        SCOPED_TRACE(int(c.kind));
        // The level may draw from its queue between frames; make sure it holds an entry to change.
        s.level()->setUpState().nextEnumGenericPersonProperties.insert(
            s.level()->setUpState().nextEnumGenericPersonProperties.begin(), E::Normal);
        s.world.input().tapKey(c.key);
        s.world.advance(frame);
        // The frame may have used up the queue, so it must be seen to hold an entry before the
        // first one is read.
        ASSERT_FALSE(s.level()->state().nextEnumGenericPersonProperties.empty());
        EXPECT_EQ(s.level()->state().nextEnumGenericPersonProperties[0], c.kind);
    }
}

TEST(DevelopmentKeys, ArrowsChangeTheLevelWithoutStoringIt) {
    struct Case {
        Key key;
        int32_t levelNumber;
        int32_t definition;
    };
    for (const Case c : {Case{Key::Right, 4, 4}, Case{Key::Left, 2, 2}}) {
        SCOPED_TRACE(c.levelNumber);
        PlatformServices services = memoryServices(true);
        // Stored before the scene is created, so that the game starts on level 3 and has a
        // neighbour on both sides.
        storePlayerLevel(*services.store, 3);
        FlowScene s(services);
        s.startGame();
        press(s, c.key);
        // The old level is gone within the frame of the press, and for a while there is none. Code
        // running in between has to cope with a null level.
        EXPECT_EQ(s.level(), nullptr);
        // Covers the 0.4 s build delay with some time to spare.
        s.world.advance(0.7);
        ASSERT_NE(s.level(), nullptr);
        EXPECT_EQ(s.control->levelNumber, c.levelNumber);
        EXPECT_EQ(s.level()->state().levelProperties.levelNumber, c.definition);
        // The player record in memory follows the arrow. It is then loaded again from the store,
        // because just the stored copy shows whether the change was written.
        EXPECT_EQ(s.prefs->gameJson.levelNo, c.levelNumber);
        GameJson stored;
        StoredRecord::load(s.store(), KvPrefs::gameStrKey, stored);
        EXPECT_EQ(stored.levelNo, 3) << "the player record is not stored";
    }
}

TEST(DevelopmentKeys, ASecondArrowWhileALevelIsPendingMovesTheTargetAndBuildsOneLevel) {
    // Each press moves the target, so the pending build goes where the presses add up to; only the
    // first press starts the 0.4 s build.
    struct Case {
        Key first;
        Key second;
        int32_t levelNumber;
    };
    // Starting from level 3, the presses add up to 3 + 1 + 1 = 5, 3 + 1 - 1 = 3 and 3 - 1 - 1 = 1.
    for (const Case c :
         {Case{Key::Right, Key::Right, 5}, Case{Key::Right, Key::Left, 3}, Case{Key::Left, Key::Left, 1}}) {
        SCOPED_TRACE(c.levelNumber);
        PlatformServices services = memoryServices(true);
        storePlayerLevel(*services.store, 3);
        FlowScene s(services);
        s.startGame();
        press(s, c.first);
        // Keeps the second press well inside the 0.4 s during which the first build is pending.
        s.world.advance(0.1);
        press(s, c.second);
        // Long enough for a second build to finish too, had one been started, so that it would be
        // counted below.
        s.world.advance(1.5);
        int levels = 0;
        // A destroyed level may still be listed among the children, so it is left out of the
        // count.
        for (const auto& child : s.gameGround->children())
            levels += !child->isDestroyed() && child->getComponent<LevelPC>() != nullptr;
        EXPECT_EQ(levels, 1);
        ASSERT_NE(s.level(), nullptr);
        EXPECT_EQ(s.control->levelNumber, c.levelNumber);
        EXPECT_EQ(s.prefs->gameJson.levelNo, c.levelNumber);
        // Level and definition numbers are equal up to level 6, so the target can be compared
        // directly.
        EXPECT_EQ(s.level()->state().levelProperties.levelNumber, c.levelNumber);
        EXPECT_EQ(s.control->phaseName(), "playing");
    }
}

TEST(InterstitialTimer, RunsFromTheStoredIntervalAndReloadsIt) {
    struct Case {
        int32_t interval;
        bool runs;
    };
    // An interval of 0 leaves the timer off.
    for (const Case c : {Case{0, false}, Case{5, true}}) {
        SCOPED_TRACE(c.interval);
        PlatformServices services = memoryServices();
        GameJsonAds ads;
        ads.firstSetting();
        // Overrides the interval after firstSetting has filled the record, and both records are
        // saved before the scene is created so that it starts with them.
        ads.reklamKacSaniyedeBirCiksin = c.interval;
        storePlayerLevel(*services.store, 1);
        StoredRecord::save(*services.store, KvPrefs::gameStrAdsKey, ads);
        FlowScene s(services);
        s.world.advance(0.2);
        EXPECT_EQ(s.control->isAds, c.runs);
        if (!c.runs)
            continue;
        // The timer begins about 0.1 s after the scene does, so after 0.2 s it has run for 0.1 s.
        // The tolerance of 0.05 s allows for a few frames.
        EXPECT_NEAR(s.control->timeAds, 5.0f - 0.1f, 0.05f);
        s.world.advance(5); // fired once at about 5.1 s and reloaded
        // 5.2 s after the start, the timer has fired at about 5.1 s, gone back to 5 and run for
        // 0.1 s again.
        EXPECT_NEAR(s.control->timeAds, 5.0f - 0.1f, 0.05f);
        // An interval adopted later applies when the timer next fires.
        s.prefs->gameJsonAds.reklamKacSaniyedeBirCiksin = 2;
        // About 4.9 s were left when the interval changed to 2, so the timer fires at about 10.1
        // s. At 10.2 s it has been reloaded with 2 and has run for 0.1 s.
        s.world.advance(5);
        EXPECT_NEAR(s.control->timeAds, 2.0f - 0.1f, 0.05f);
    }
}

} // namespace
} // namespace sk::test
