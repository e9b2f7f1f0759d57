// The bot's reading of a state line: the members it uses, taken as the JSON library would take them,
// whatever else the line holds around them; and the same members taken from the game in process,
// which must read as the line does at every moment of a played level.

#include "app/headless/AutoPlayState.h"
#include "app/headless/AutoPlayRules.h"
#include "app/headless/GameProbe.h"
#include "app/headless/NativeServices.h"
#include "app/headless/PlayDriver.h"
#include "app/headless/ServiceWiring.h"
#include "app/headless/SimulatedReportServer.h"

#include "common/GameJson.h"
#include "common/GameJsonAds.h"
#include "engine/core/Random.h"
#include "engine/core/ScopedLogCapture.h"
#include "engine/core/World.h"
#include "engine/records/StoredRecord.h"
#include "engine/services/FixedDeviceFacts.h"
#include "engine/services/GameSettings.h"
#include "engine/services/MemoryPrefStore.h"
#include "engine/services/PlatformServices.h"
#include "engine/services/SimulatedAdService.h"
#include "fixtures/WaitPointPC.h"
#include "flow/LevelControl.h"
#include "level/LevelPC.h"
#include "prefabs/GameScene.h"
#include "services/KvPrefs.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <set>

namespace sk {
namespace {

// The pieces join into one line that mixes used members with ones to be skipped. The caption holds
// an escaped quote and brackets inside a text, which must not be counted as structure.
TEST(AutoPlayState, MembersAreReadByKindAndAnythingElseReadsAsMissing) {
    const AutoPlayState s = AutoPlayState::read(
        R"({"time":12.5,"seed":18446744073709551615,"phase":"playing","levelNumber":6,"definition":6.0,)"
        R"("money":null,"nextLevelValue":"900","hud":{"caption":"a \"}\" [b]","loading":false},)"
        R"("camera":{"position":[1.0,-2e-3,3E+2],"euler":null},"finish":{"active":true,"alpha":0.5},)"
        R"("stalls":[{"index":3,"name":"x","state":2,"full":true,"type":-1},7,{"index":4,"full":1}],)"
        R"("spots":[],"customers":[{"id":9007199254740993,"mode":2,"spot":1,"stall":null,)"
        R"("position":[0.0,0.0,0.0],"bubble":{"visible":false,"screen":[1.0,2.0]}}],)"
        R"("playTime":3,"ads":{"initialised":true,"showing":"rewarded\u0021"},)"
        R"("rate":{"open":true,"stars":0,"laterShown":false,"neverShown":true}})"
        "\n");
    EXPECT_EQ(s.time, 12.5);
    EXPECT_EQ(s.playTime, 3.0) << "a whole number is a number too";
    EXPECT_EQ(s.phase, "playing");
    EXPECT_EQ(s.levelNumber, 6);
    EXPECT_EQ(s.definition, std::nullopt) << "6.0 is not a whole number to the library";
    EXPECT_EQ(s.money, std::nullopt);
    EXPECT_EQ(s.nextLevelValue, std::nullopt) << "a text is not a number";
    // The sense is turned round here: the line says loading is false, the state says hidden is
    // true.
    EXPECT_TRUE(s.loadingHidden);
    EXPECT_TRUE(s.finishActive);
    EXPECT_EQ(s.adShowing, "rewarded!") << "escapes are decoded";
    EXPECT_TRUE(s.rateOpen);
    EXPECT_TRUE(s.rateNeverShown);
    EXPECT_FALSE(s.rateLaterShown);

    // The bare 7 keeps its place as an empty element, so later entries do not move up.
    ASSERT_EQ(s.stalls.size(), 3u);
    EXPECT_EQ(s.stalls[0].index, 3);
    EXPECT_EQ(s.stalls[0].state, 2);
    EXPECT_EQ(s.stalls[0].type, -1);
    EXPECT_TRUE(s.stalls[0].full);
    EXPECT_EQ(s.stalls[1].index, std::nullopt) << "an entry that is not an object reads as empty";
    EXPECT_FALSE(s.stalls[2].full) << "only true is true";
    // Lookup goes by the index member, not by position: index 4 is found in the third place. The
    // result points into the state's own vector, so it is good only while that vector is
    // unchanged.
    EXPECT_EQ(s.element(true, 4), &s.stalls[2]);
    EXPECT_EQ(s.element(true, 5), nullptr);
    // False asks among the spots, which are empty here, so the stall with index 3 must not be
    // found.
    EXPECT_EQ(s.element(false, 3), nullptr);

    ASSERT_EQ(s.customers.size(), 1u);
    // This is 2^53 + 1, the first whole number a double cannot hold; read as a double it would
    // come back ending in 992.
    EXPECT_EQ(s.customers[0].id, int64_t(9007199254740993)) << "ids are read exactly, not as doubles";
    EXPECT_EQ(s.customers[0].mode, 2);
    EXPECT_EQ(s.customers[0].spot, 1);
}

TEST(AutoPlayState, ALineThatIsNotOneJsonObjectReadsAsEmpty) {
    // Several of these give a valid time before the mistake appears, so a value already read has
    // to be dropped when the rest of the line turns out broken.
    for (const char* line : {"", "null", "[]", "{\"time\":1", "{\"time\":1}{", "{\"time\":1,}",
                             "{\"phase\":\"playing}", "{\"a\":[1,2}", "{\"time\" 1}", "{\"t\":tru}"}) {
        const AutoPlayState s = AutoPlayState::read(line);
        EXPECT_EQ(s.time, std::nullopt) << line;
        EXPECT_TRUE(s.phase.empty()) << line;
    }
    EXPECT_EQ(AutoPlayState::read(" {\"time\":1} \n").time, 1.0) << "white space around it is fine";
}

// At each moment the state is taken twice, filled straight from the game and parsed from the
// printed line, and the two must be equal. Playing a whole level brings up states that a
// hand-written line would miss.
TEST(AutoPlayState, TheGamesViewReadsAsItsStateLineThroughAPlayedLevel) {
    ScopedLogCapture quiet;
    PlatformServices services;
    services.store = std::make_unique<MemoryPrefStore>();
    // The settings the program plays with: they name the ad placements the video offers need.
    services.settings = GameSettings::loadOver(builtInSettingsText(), "the built-in settings", "");
    // Made before the ad service, which is given a plain pointer to it.
    services.device = std::make_unique<FixedDeviceFacts>();
    auto ads = std::make_shared<SimulatedAdService>(services.device.get());
    // Has to come before the move below, which leaves this pointer empty.
    ads->applySettings(services.settings);
    services.ads = std::move(ads);
    services.http =
        std::make_shared<SimulatedReportServer>(std::string(SimulatedReportServer::shippedAdSettings()));
    Random random;
    GameJson player;
    player.firstSettings(random);
    // The first level with video offers.
    player.levelNo = 2;
    // The records go into the store before the scene is built, so that the game starts from them.
    StoredRecord::save(*services.store, KvPrefs::gameStrKey, player);
    // Rewarded offers on from the start, as the server's settings of an earlier run left them.
    GameJsonAds adSettings;
    adSettings.isRewardedVideo = 1;
    StoredRecord::save(*services.store, KvPrefs::gameStrAdsKey, adSettings);
    services.store->setInt(KvPrefs::isMyPrefsKey, 1);
    {
        // The world has a block of its own so that it is destroyed before the services it is
        // attached to.
        World world;
        attachServices(world, services);
        // Seeded before the scene is built, so that random draws made while building repeat too.
        world.random().setSeed(5);
        Ref<SceneNode> root = &buildGameScene(world, services);
        const uint64_t seed = 5;
        // The callback is one frame: services first, then the world, both by 1/60 s. Waiting 0.5
        // therefore takes about 30 frames.
        PlayDriver driver(world, services, root, seed, nullptr, [&] {
            tickServices(services, 1.0f / 60);
            world.frame(1.0f / 60);
        });
        driver.setAnswerSink([](std::string_view) {});
        const GameProbe& probe = driver.probe();
        // A failed ASSERT leaves only this lambda, not the test, which is why the loops below also
        // check HasFailure.
        const auto run = [&](const std::string& line) {
            std::optional<DriverScript::Command> c;
            std::string error;
            ASSERT_TRUE(DriverScript::parseLine(line, 1, world.viewportSize(), c, error)) << error;
            ASSERT_TRUE(c);
            driver.run(*c);
        };
        // Looked up afresh on each call, and it can be null, so callers test the pointer before
        // using it.
        const auto level = [&]() { return root->getComponent<LevelControl>()->liveLevel(); };

        // The moments a level goes through, each of which must have been compared at least once.
        enum Moment { Start, CustomerSelected, RewardedOffer, EveryElementOpen, Finish, Moments };
        const std::array<const char*, Moments> names = {"the start", "a customer selected",
                                                        "a rewarded offer on screen", "every element open",
                                                        "the finish shown"};
        std::array<bool, Moments> seen = {};
        // The playing loop decides from this view, and only agree refreshes it. Each command
        // therefore needs an agree after it before the view is used again.
        AutoPlayState view;
        const auto open = [](const AutoPlayState::Element& e) { return e.state == 2; };
        // The empty checks matter because all_of is true for an empty range, which would count a
        // level without elements as fully open.
        const auto allOpen = [&] {
            return !view.stalls.empty() && !view.spots.empty() &&
                   std::all_of(view.stalls.begin(), view.stalls.end(), open) &&
                   std::all_of(view.spots.begin(), view.spots.end(), open);
        };
        bool given = false;
        // Moments are marked only after the comparison held, and a mark once set stays set.
        const auto agree = [&](const char* when) {
            probe.fillState(view);
            const std::string line = probe.stateLine(seed);
            ASSERT_EQ(view, AutoPlayState::read(line)) << when << ": " << line;
            const LevelPC* live = level();
            seen[CustomerSelected] |= live && live->state().selectedWaitPointPC.get() != nullptr;
            seen[RewardedOffer] |= view.adShowing == "rewarded";
            seen[EveryElementOpen] |= allOpen();
            seen[Finish] |= view.finishActive;
        };
        agree("before the first frame");
        seen[Start] = true;

        // Played as the bot plays, videos watched; money is handed over once the level runs, so every
        // offer is bought before the finish is tapped.
        std::set<std::string> passOver;
        bool finished = false;
        run("net on");
        // At half a second a step this allows at least 1200 simulated seconds; if they run out,
        // finished stays false and the test fails below.
        for (int step = 0; step < 2400 && !finished && !HasFailure(); ++step) {
            run("wait 0.5");
            agree("in play");
            // An offer whose video was not ready yet is tried again, as the bot does.
            if (step % 20 == 0)
                passOver.clear();
            // Nothing is tapped until the level is in play and the loading screen is gone.
            if (view.phase != "playing" || !view.loadingHidden)
                continue;
            if (LevelPC* live = level(); live && !given) {
                live->setUpState().moneyTotal += 100000;
                given = true;
                // Besides comparing, this brings the new money into the view that the choices
                // below read.
                agree("money handed over");
            }
            // An ad on screen is completed before anything else is tapped, and the next step
            // starts from the state it leaves.
            if (!view.adShowing.empty()) {
                run("ad complete");
                run("wait 0.05");
                agree("after an ad");
                continue;
            }
            // The finish can show while offers are still unbought, so it is held back until every
            // element is open.
            if (view.finishActive && view.money.value_or(0) >= view.nextLevelValue.value_or(0) && allOpen()) {
                run("tap finish");
                agree("after the finish was tapped");
                // Gives the end screen up to 20 simulated seconds, comparing at each half second
                // on the way.
                for (int i = 0; i < 40 && !HasFailure() && view.phase != "endPanel"; ++i) {
                    run("wait 0.5");
                    agree("on to the end screen");
                }
                finished = view.phase == "endPanel";
                break;
            }
            if (const auto c = AutoPlayRules::chooseServe(view, AutoPlayRules::Videos::Watch, {})) {
                run("tap spot " + std::to_string(c->spot));
                agree("a spot tapped");
                // Tapping the spot of a customer who pays after a video can bring up the ad, so
                // the stall tap is left out and the next step completes the ad.
                if (!view.adShowing.empty())
                    continue;
                run("tap stall " + std::to_string(c->stall));
                agree("a stall tapped");
            }
            if (const auto p = AutoPlayRules::choosePurchase(view, AutoPlayRules::Videos::Watch, passOver)) {
                const std::string target = AutoPlayRules::target(p->stall, p->index);
                run("tap " + target + (p->video ? " video" : " price"));
                agree("an offer tapped");
                // No ad came up, so the offer is set aside until the set is next cleared, which
                // lets the other offers have their turn.
                if (p->video && view.adShowing.empty())
                    passOver.insert(target);
            }
        }
        EXPECT_TRUE(finished) << "the level was played to its finish";
        // Guards against a run that passes without having compared one of the named moments.
        for (int m = 0; m < Moments; ++m)
            EXPECT_TRUE(seen[size_t(m)]) << "never compared at " << names[size_t(m)];
        // Done inside the block, while the world is still alive.
        detachServices(services);
    }
}

} // namespace
} // namespace sk
