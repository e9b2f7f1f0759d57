// The state line as the driver prints it: written straight as text, it must be the state's JSON tree
// dumped, byte for byte, through a stretch of real play on the busiest level (customers walking,
// waiting, sitting and leaving, stalls bought), with names and numbers that need escapes or null.

#include "app/headless/AutoPlayRules.h"
#include "app/headless/AutoPlayState.h"
#include "app/headless/GameProbe.h"
#include "app/headless/PlayDriver.h"

#include "common/GameJson.h"
#include "engine/core/Random.h"
#include "engine/core/ScopedLogCapture.h"
#include "engine/core/World.h"
#include "engine/records/StoredRecord.h"
#include "engine/scene/WorldText.h"
#include "engine/services/FixedDeviceFacts.h"
#include "engine/services/MemoryPrefStore.h"
#include "engine/services/PlatformServices.h"
#include "engine/services/SimulatedAdService.h"
#include "fixtures/ToiletPC.h"
#include "flow/LevelControl.h"
#include "level/LevelPC.h"
#include "prefabs/GameScene.h"
#include "services/KvPrefs.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <cmath>

namespace sk {
namespace {

using Json = nlohmann::ordered_json;

std::string dumped(const GameProbe& probe, uint64_t seed) {
    return probe.stateJson(seed).dump(-1, ' ', false, Json::error_handler_t::replace);
}

TEST(StateLine, IsTheStateTreeDumpedWithoutAGameAndThroughPlayOnTheBusiestLevel) {
    ScopedLogCapture quiet;
    {
        // The preview scene's driver: no game root, every game member null or empty.
        World world;
        GameProbe probe(world, nullptr);
        EXPECT_EQ(probe.stateLine(1), dumped(probe, 1));
    }

    PlatformServices services;
    services.store = std::make_unique<MemoryPrefStore>();
    auto device = std::make_unique<FixedDeviceFacts>();
    auto ads = std::make_shared<SimulatedAdService>(device.get());
    services.device = std::move(device);
    services.ads = ads;
    Random random;
    GameJson player;
    player.firstSettings(random);
    player.levelNo = 6;
    StoredRecord::save(*services.store, KvPrefs::gameStrKey, player);
    services.store->setInt(KvPrefs::isMyPrefsKey, 1);

    World world;
    world.random().setSeed(3);
    Ref<SceneNode> root = &buildGameScene(world, services);
    const uint64_t seed = 18446744073709551615u; // the widest seed prints in full
    PlayDriver driver(world, services, root, seed, nullptr, [&] {
        ads->tick(1.0f / 60);
        world.frame(1.0f / 60);
    });
    std::vector<std::string> printed;
    driver.setAnswerSink([&](std::string_view line) { printed.emplace_back(line); });
    GameProbe probe(world, root);
    const auto run = [&](const std::string& line) {
        std::optional<DriverScript::Command> c;
        std::string error;
        ASSERT_TRUE(DriverScript::parseLine(line, 1, world.viewportSize(), c, error)) << error;
        ASSERT_TRUE(c);
        driver.run(*c);
    };
    const auto check = [&](const char* when) {
        const std::string expected = dumped(probe, seed);
        EXPECT_EQ(probe.stateLine(seed), expected) << when;
        printed.clear();
        run("state");
        ASSERT_EQ(printed.size(), 1u);
        EXPECT_EQ(printed[0], expected + "\n") << "the driver prints the same line";
    };
    check("before the first frame");

    // Served as the bot would, with every stall open and money to buy more.
    std::set<int64_t> none;
    int served = 0;
    for (int step = 0; step < 240; ++step) {
        run("wait 0.5");
        if (step == 10)
            if (LevelPC* level = root->getComponent<LevelControl>()->liveLevel()) {
                level->setUpState().moneyTotal = 100000;
                // Texts that need escapes.
                level->state().toiletPCsList[0]->node().setName("Stall \"one\" \\ \n\t\x01 é \xff end");
            }
        const AutoPlayState s = AutoPlayState::read(probe.stateLine(seed));
        if (const auto chosen = AutoPlayRules::chooseServe(s, AutoPlayRules::Videos::Never, none)) {
            run("tap spot " + std::to_string(chosen->spot));
            run("tap stall " + std::to_string(chosen->stall));
            ++served;
        } else if (const auto p = AutoPlayRules::choosePurchase(s, AutoPlayRules::Videos::Never, {})) {
            run("tap " + AutoPlayRules::target(p->stall, p->index) + " price");
        }
        check("in play");
        if (HasFailure())
            return;
    }
    EXPECT_GT(served, 5) << "customers were served, so the line went through their whole visit";
    // A number that is not finite prints as null (set between frames: the finish's fade sets it each frame).
    if (SceneNode* text = root->getComponent<LevelControl>()->liveLevel()->state().nextAreaTrf->find("Text"))
        if (WorldText* t = text->getComponent<WorldText>())
            t->color.a = std::nanf("");
    check("with a number that is not finite");
    const std::string line = probe.stateLine(seed);
    EXPECT_NE(line.find(R"("Stall \"one\" \\ \n\t\u0001 é )"), std::string::npos) << line.substr(0, 2000);
    EXPECT_NE(line.find(R"("alpha":null)"), std::string::npos);
}

} // namespace
} // namespace sk
