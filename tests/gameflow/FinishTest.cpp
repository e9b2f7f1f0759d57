// Finishing a level and moving on: the money test, the one-finish rule, the level-end timers, the
// next level number stored safely, and the passage to the next level.
#include "FlowScene.h"

#include "common/JsonLevelSave.h"
#include "customers/PersonPC.h"
#include "engine/core/ScopedLogCapture.h"
#include "engine/records/StoredRecord.h"
#include "engine/scene/ParticleEffect.h"
#include "flow/LevelControl.h"
#include "flow/MainControl.h"
#include "level/LevelPC.h"
#include "presentation/PanelGame.h"
#include "presentation/PanelMain.h"
#include "services/KVInternetSend.h"
#include "services/KvPrefs.h"
#include "services/KvStatics.h"

#include <gtest/gtest.h>

#include <memory>

namespace sk::test {
namespace {

// Counts the sent records whose extra_type is "1", the value a finish carries; a fresh start sends
// "0" and a resumed one "2", so starts don't add to the count. Each comparison adds 0 or 1.
int finishReports(const FlowScene& s) {
    int n = 0;
    for (const auto& r : s.sender->sentRecords())
        n += FlowScene::field(r.fields, "extra_type") == "1";
    return n;
}

// Decodes the record from the store on each call, so the tests see what a new launch would read
// and not a number held in memory by the controllers.
int storedLevelNo(PrefStore& store) {
    GameJson player;
    StoredRecord::load(store, KvPrefs::gameStrKey, player);
    return player.levelNo;
}

// Finishes the live level with exactly its target money.
void finishWithTarget(FlowScene& s) {
    LevelPC* level = s.level();
    // A fatal assertion inside a void helper leaves only the helper; the calling test runs on, so
    // its later expectations fail as well when there is no live level.
    ASSERT_NE(level, nullptr);
    // The money is set directly in the state. Going through addMoney would also write a snapshot
    // and refresh the counter.
    level->setUpState().moneyTotal = level->setUpState().levelProperties.nextLevelValue;
    s.control->gameEnd(0);
}

// Index 0 finishes only when the money has reached the target, index 1 finishes whatever the money
// is, and index 2 does nothing even with the full target.
TEST(Finish, NeedsTheTargetMoneyUnlessForced) {
    struct Case {
        const char* name;
        int32_t index;
        int32_t belowTarget; // money = target - this
        bool finishes;
    };
    const Case cases[] = {
        {"one short", 0, 1, false},
        {"exact target", 0, 0, true},
        {"forced", 1, 500, true},
        {"other index", 2, 0, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Fresh services for each case: with a shared store the snapshot written by one case would
        // be resumed by the next.
        PlatformServices services = memoryServices();
        FlowScene s(services);
        s.startGame();
        LevelPC* level = s.level();
        ASSERT_NE(level, nullptr);
        // With belowTarget 1 the level is one short of nextLevelValue and index 0 must refuse it;
        // with 0 it holds exactly the target, which is enough.
        level->setUpState().moneyTotal = level->setUpState().levelProperties.nextLevelValue - c.belowTarget;
        s.control->gameEnd(c.index);
        // The report, the level's own flag and the controller's flag must agree, so a refused
        // finish leaves no trace in any of the three.
        EXPECT_EQ(finishReports(s), c.finishes ? 1 : 0);
        EXPECT_EQ(level->state().isGameEnded, c.finishes);
        EXPECT_EQ(s.control->isGameEnded(), c.finishes);
    }
}

// Walks through one finish of level 5 by elapsed time: the report at once, effect2 by 0.1 s,
// effect1 by 0.4 s, and the end panel with the stored number between 3.8 s and 4.1 s.
TEST(Finish, LevelEndTimeline) {
    PlatformServices services = memoryServices();
    storePlayerLevel(*services.store, 5);
    FlowScene s(services);
    s.startGame();
    finishWithTarget(s);

    // The finish report goes out inside gameEnd, before the world has advanced at all, so it is
    // already the last record here.
    const auto& r = s.sender->sentRecords().back();
    EXPECT_EQ(FlowScene::field(r.fields, "extra_info"),
              "Level Bitti: Level Number: 5, Level Number Ground : 5, Level String: 5, GameTime: 0");
    EXPECT_EQ(s.statics->events().back().kind, KvStatics::Event::Kind::LevelFinished);
    EXPECT_FALSE(s.level()->state().isPlay) << "the level stopped at once";
    EXPECT_EQ(s.control->phaseName(), "finishing");

    s.world.advance(0.1);
    EXPECT_TRUE(s.effect2->activeSelf());
    // A play count of one shows that the effect was really started, once; an active node alone
    // would not prove that.
    EXPECT_EQ(s.effect2->getComponent<ParticleEffect>()->playCount(), 1);
    EXPECT_FALSE(s.effect1->activeSelf());
    s.world.advance(0.3);
    EXPECT_TRUE(s.effect1->activeSelf());
    EXPECT_EQ(s.effect1->getComponent<ParticleEffect>()->playCount(), 1);

    s.world.advance(3.4); // 3.8 s after the finish
    EXPECT_FALSE(s.pm->endUI->activeSelf());
    // Until the timer fires the player record still names level 5 and the snapshot still exists,
    // so both agree on which level a relaunch plays.
    EXPECT_EQ(storedLevelNo(s.store()), 5);
    EXPECT_TRUE(s.store().hasKey(JsonLevelSave::storeKey)) << "a kill now resumes the finished level";

    // Brings the total to 4.1 s, just past the 4-second timer, which swaps the panels, stores the
    // next number and deletes the snapshot in one go.
    s.world.advance(0.3);
    EXPECT_TRUE(s.pm->endUI->activeSelf());
    EXPECT_FALSE(s.pm->gameUI->activeSelf());
    EXPECT_EQ(s.control->phaseName(), "endPanel");
    EXPECT_EQ(storedLevelNo(s.store()), 6);
    EXPECT_EQ(s.control->levelNumber, 6);
    EXPECT_FALSE(s.store().hasKey(JsonLevelSave::storeKey));
    // The copy in memory is reset to its default too, so the finished level's data is left neither
    // in the store nor in the controller.
    EXPECT_EQ(s.control->jsonLevelSave, JsonLevelSave{});
}

// Repeats the finish both while its timer is pending and after it has fired. A second accepted
// finish would show as another report or as stored level 4 in place of 3.
TEST(Finish, OnlyOncePerLevel) {
    PlatformServices services = memoryServices();
    storePlayerLevel(*services.store, 2);
    FlowScene s(services);
    s.startGame();
    finishWithTarget(s);
    s.world.advance(1);
    // A purchase during the end may show the finish again; a second tap, forced or not, does nothing.
    s.control->gameEnd(0);
    s.control->gameEnd(1);
    // Now 5 s after the finish, so the timer has fired and the next call meets a level that is
    // finished and already stored.
    s.world.advance(4);
    s.control->gameEnd(1);
    // Longer than a whole 4-second timer, so one started by the last call would have fired before
    // the checks below.
    s.world.advance(4.5);
    EXPECT_EQ(finishReports(s), 1);
    EXPECT_EQ(storedLevelNo(s.store()), 3);
    EXPECT_EQ(s.control->levelNumber, 3);
    EXPECT_FALSE(s.store().hasKey(JsonLevelSave::storeKey));
}

// Guards the gap between the stored next number and the next level: the old level is still live
// here, but its state must no longer reach the store.
TEST(Finish, NoSnapshotOfTheFinishedLevelOnceTheNextNumberIsStored) {
    PlatformServices services = memoryServices();
    FlowScene s(services);
    s.startGame();
    finishWithTarget(s);
    s.world.advance(4.2);
    ASSERT_FALSE(s.store().hasKey(JsonLevelSave::storeKey));
    // A late money change of the finished level must not bring it back under the next number.
    s.control->addMoney(30, false, Vec3(0));
    // Called directly as well, so the rule is checked on the save itself and not just on the way
    // through addMoney, where a non-zero amount normally writes a snapshot.
    s.control->saveLevel();
    EXPECT_FALSE(s.store().hasKey(JsonLevelSave::storeKey));
}

TEST(Finish, TearingDownRemovesTheBubblesOfCustomersStillThere) {
    PlatformServices services = memoryServices();
    // The null layout falls back to fixtureLayout, 6 is the number of templates, and true adds the
    // customer template that the other finish tests go without.
    FlowScene s(services, FlowOptions{nullptr, 6, true});
    s.world.advance(8); // customers arrive with their bubbles
    LevelPC* old = s.level();
    ASSERT_NE(old, nullptr);
    // Ref handles turn false once their node is destroyed, so they can be tested after the level
    // is gone, when a raw pointer would dangle.
    std::vector<Ref<SceneNode>> bubbles;
    for (const auto& p : old->state().allPerson)
        if (p && p->state().bubble)
            bubbles.push_back(p->state().bubble);
    ASSERT_FALSE(bubbles.empty()) << "the fixture should have customers";
    // Taken before nextLevel, because the old pointer must not be used once the level has been
    // torn down.
    Ref<SceneNode> oldNode(old->node());
    s.control->nextLevel(1);
    // One frame is enough for the level's node and the bubbles to be destroyed; they hang under
    // different parents, so both are checked.
    s.world.advance(1.0 / 60);
    EXPECT_FALSE(oldNode);
    for (const auto& b : bubbles)
        EXPECT_FALSE(b) << "bubbles live in the HUD and go with their level";
}

// Follows the passage from level 6 to 7 by time since the button: the old level is detached at
// once, the new one is built by 0.42 s, its game starts by 0.62 s, and the loading screen is gone
// by 0.74 s.
TEST(Finish, NextLevelPassage) {
    PlatformServices services = memoryServices();
    storePlayerLevel(*services.store, 6);
    FlowScene s(services);
    s.startGame();
    finishWithTarget(s);
    s.world.advance(4.2);
    ASSERT_TRUE(s.pm->endUI->activeSelf());
    Ref<SceneNode> oldNode(s.level()->node());

    // The baseline count lets the test tell building the level, which sends nothing, from starting
    // its game, which adds exactly one record.
    const size_t sent = s.sender->sentRecords().size();
    s.pm->panelGame->buttonClickedIndex(1);
    EXPECT_TRUE(s.loadingShown());
    EXPECT_FALSE(s.pm->endUI->activeSelf());
    EXPECT_FALSE(s.effect1->activeSelf());
    EXPECT_FALSE(s.effect2->activeSelf());
    EXPECT_EQ(s.level(), nullptr) << "no later call reaches the old level";
    EXPECT_EQ(s.control->phaseName(), "tearingDown");
    s.world.advance(1.0 / 60);
    EXPECT_FALSE(oldNode);

    s.world.advance(0.3); // 0.32 s after next
    EXPECT_EQ(s.level(), nullptr);
    s.world.advance(0.1); // 0.42 s: the next level is built
    ASSERT_NE(s.level(), nullptr);
    // Six definitions repeat, so (7 - 1) % 6 + 1 = 1, while the player's own number stays 7 in the
    // report and the snapshot.
    EXPECT_EQ(s.level()->state().levelProperties.levelNumber, 1) << "level 7 plays definition 1";
    EXPECT_EQ(s.sender->sentRecords().size(), sent) << "its game has not started yet";
    EXPECT_EQ(s.control->phaseName(), "built");
    s.world.advance(0.2); // 0.62 s: game start
    ASSERT_EQ(s.sender->sentRecords().size(), sent + 1);
    EXPECT_EQ(FlowScene::field(s.sender->sentRecords().back().fields, "extra_info"),
              "Level Başladı: Level Number: 7, Level Number Ground : 1, Level String: 1, GameTime: 0");
    EXPECT_TRUE(s.level()->state().isPlay);
    EXPECT_EQ(s.control->phaseName(), "playing");
    EXPECT_TRUE(s.loadingShown());
    s.world.advance(0.12);
    EXPECT_FALSE(s.loadingShown());
    // Starting the game writes a snapshot for level 7, so a relaunch from here resumes the new
    // level.
    EXPECT_EQ(JsonLevelSave::getJson(s.store()).levelNumber, 7);
}

// The level number stored after a finish follows from the finished level, so a finished level that
// is resumed (its snapshot survived) and finished again never skips the next one.
TEST(Finish, ResumedFinishedLevelStoresItsNumberPlusOne) {
    struct Case {
        const char* name;
        bool deleteFails; // the snapshot's deletion, the timer's second write, fails
        double killAfter; // seconds after the finish the first run ends
    };
    const Case cases[] = {
        {"killed before the 4-second timer", false, 2.0},
        {"snapshot deletion failed", true, 4.5},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        PlatformServices services;
        auto store = std::make_unique<FailingStore>();
        // The reference is taken before the pointer moves into services, which then owns the
        // store; it stays valid as long as services does.
        FailingStore& failing = *store;
        services.store = std::move(store);
        storePlayerLevel(*services.store, 4);
        {
            // The inner scope stands for the first run: leaving it destroys the scene, while the
            // store in services lives on for the second one.
            FlowScene first(services);
            first.startGame();
            if (c.deleteFails)
                failing.failDeleteKey = std::string(JsonLevelSave::storeKey);
            finishWithTarget(first);
            first.world.advance(c.killAfter);
        }
        // Lifts the refusal, or the second run could not delete its snapshot after its own finish
        // either.
        failing.failDeleteKey.clear();
        ASSERT_TRUE(services.store->hasKey(JsonLevelSave::storeKey));

        FlowScene second(services);
        second.startGame();
        // When the deletion failed, the player record already says 5 while the snapshot says 4;
        // the snapshot wins.
        EXPECT_EQ(second.control->levelNumber, 4) << "the finished level resumes";
        EXPECT_EQ(FlowScene::field(second.sender->sentRecords().back().fields, "extra_type"), "2");
        finishWithTarget(second);
        second.world.advance(4.2);
        // 4 + 1 = 5 in both cases. Counting up from the stored number would give 6 when it had
        // already been raised to 5.
        EXPECT_EQ(storedLevelNo(*services.store), 5);
        EXPECT_FALSE(services.store->hasKey(JsonLevelSave::storeKey));
    }
}

// The snapshot may be deleted only after the next number has been stored; otherwise a refused
// write would lose the finish entirely.
TEST(Finish, SnapshotKeptWhenTheNextLevelNumberCannotBeStored) {
    PlatformServices services;
    auto store = std::make_unique<FailingStore>();
    FailingStore& failing = *store;
    services.store = std::move(store);
    storePlayerLevel(*services.store, 3);
    ScopedLogCapture log;
    {
        FlowScene first(services);
        first.startGame();
        // Set after startGame, so the launch itself runs with a working store and the refusal
        // meets the write made by the finish timer.
        failing.failSetKey = std::string(KvPrefs::gameStrKey);
        finishWithTarget(first);
        first.world.advance(4.2);
        EXPECT_TRUE(log.sink().contains("kayıtlı level silinmedi"));
    }
    failing.failSetKey.clear();
    EXPECT_EQ(storedLevelNo(*services.store), 3);
    ASSERT_TRUE(services.store->hasKey(JsonLevelSave::storeKey)) << "the finish is not lost";
    FlowScene second(services);
    second.startGame();
    // The snapshot and the player record both name level 3 here, which is why the key itself is
    // checked above.
    EXPECT_EQ(second.control->levelNumber, 3);
}

} // namespace
} // namespace sk::test
