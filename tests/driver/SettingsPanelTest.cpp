// The settings panel and the vibrations, in process through the play driver on the whole game: the world
// stands still under the open panel whatever the window's focus does, the panel takes the touches meant
// for the field, and a purchase and a refused tap vibrate only while the player's switch allows it.

#include "app/headless/DriverScript.h"
#include "app/headless/PlayDriver.h"
#include "app/headless/ServiceWiring.h"

#include "engine/core/ScopedLogCapture.h"
#include "engine/core/World.h"
#include "engine/services/FixedDeviceFacts.h"
#include "engine/services/MemoryPrefStore.h"
#include "engine/services/PlatformServices.h"
#include "engine/services/SimulatedAdService.h"
#include "flow/LevelControl.h"
#include "prefabs/GameScene.h"
#include "services/KvPrefs.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <memory>
#include <string>
#include <vector>

namespace sk {
namespace {

using Json = nlohmann::ordered_json;

// Every pulse asked for, by its moment's name.
class RecordedHaptics : public Haptics {
  public:
    void pulse(std::string_view what, int milliseconds) override {
        EXPECT_GT(milliseconds, 0);
        pulses.emplace_back(what);
    }
    std::vector<std::string> pulses;
};

struct Game {
    PlatformServices services;
    std::shared_ptr<SimulatedAdService> ads;
    std::shared_ptr<RecordedHaptics> haptics = std::make_shared<RecordedHaptics>();
    World world;
    Ref<SceneNode> root;
    std::unique_ptr<PlayDriver> driver;
    std::vector<std::string> printed;

    Game() {
        services.store = std::make_unique<MemoryPrefStore>();
        auto device = std::make_unique<FixedDeviceFacts>();
        ads = std::make_shared<SimulatedAdService>(device.get());
        services.device = std::move(device);
        services.ads = ads;
        services.haptics = haptics;
        world.random().setSeed(7);
        root = &buildGameScene(world, services);
        attachServices(world, services);
        driver = std::make_unique<PlayDriver>(world, services, root, 7, nullptr, [this] {
            ads->tick(1.0f / 60);
            world.frame(1.0f / 60);
        });
        driver->setAnswerSink([this](std::string_view line) { printed.emplace_back(line); });
    }
    ~Game() { detachServices(services); }

    void run(const std::string& line) {
        std::optional<DriverScript::Command> c;
        std::string error;
        ASSERT_TRUE(DriverScript::parseLine(line, 1, world.viewportSize(), c, error))
            << line << ": " << error;
        ASSERT_TRUE(c) << line;
        EXPECT_EQ(driver->run(*c), std::nullopt) << line;
    }
    Json state() {
        printed.clear();
        run("state");
        return printed.size() == 1 ? Json::parse(printed[0]) : Json();
    }
    Json waitUntil(const std::function<bool(const Json&)>& done, double limit) {
        Json s = state();
        for (double t = 0; !done(s) && t < limit; t += 0.25) {
            run("wait 0.25");
            s = state();
        }
        return s;
    }
    LevelControl& control() { return *root->getComponent<LevelControl>(); }
    KvPrefs& prefs() { return *root->getComponent<KvPrefs>(); }
};

// What must not move while the world stands still: the clock, the customers, the spots' waiting bars,
// the spawner and the level's play time.
Json stillParts(const Json& s) {
    return Json{{"time", s["time"]},
                {"customers", s["customers"]},
                {"spots", s["spots"]},
                {"spawn", s["spawn"]},
                {"playTime", s["playTime"]},
                {"coins", s["coinsInFlight"]},
                {"selected", s["selectedSpot"]}};
}

TEST(SettingsPanel, TheWorldStandsStillUnderItAndTheFocusComingBackDoesNotStartIt) {
    ScopedLogCapture quiet;
    Game game;
    // A customer waiting on a spot (its patience running) and the next one on its way.
    const Json before = game.waitUntil(
        [](const Json& s) {
            return s["phase"] == "playing" && !s["spots"].empty() && s["spots"][0]["ready"] == true;
        },
        40);
    ASSERT_EQ(before["spots"][0]["ready"], true);

    game.run("tap button GameUI/SettingsButton");
    const Json open = game.state();
    ASSERT_EQ(open["settings"]["open"], true);
    game.run("wait 3");
    EXPECT_EQ(stillParts(game.state()), stillParts(open)) << "three seconds under the panel";

    // The window loses its focus and gets it back (the desktop pauses and unpauses the world).
    game.world.setPaused(true);
    game.run("wait 1");
    game.world.setPaused(false);
    game.run("wait 2");
    EXPECT_EQ(stillParts(game.state()), stillParts(open)) << "after the focus came back";

    // A touch on the field goes to the panel, not to the spot under it.
    game.run("tap spot 0");
    Json s = game.state();
    EXPECT_EQ(stillParts(s), stillParts(open)) << "after a touch on the field under the panel";
    EXPECT_TRUE(s["selectedSpot"].is_null());

    game.run("tap button SettingsUI/Panel/ResumeButton");
    game.run("wait 1");
    s = game.state();
    EXPECT_EQ(s["settings"]["open"], false);
    EXPECT_GT(s["time"].get<double>(), open["time"].get<double>()) << "resumed, the clock runs again";
}

TEST(SettingsPanel, APurchaseAndARefusedTapVibrateOnlyWhileTheSwitchIsOn) {
    ScopedLogCapture quiet;
    Game game;
    Json s = game.waitUntil(
        [](const Json& st) { return st["phase"] == "playing" && st["hud"]["loading"] == false; }, 5);
    ASSERT_EQ(s["phase"], "playing");
    EXPECT_TRUE(game.prefs().gameJson.isVibration) << "on for a new player";
    int offer = -1;
    for (const auto& t : s["stalls"])
        if (offer < 0 && t["state"] == 1 && t["kind"] != 2)
            offer = t["index"].get<int>();
    ASSERT_GE(offer, 0);

    game.run("tap stall " + std::to_string(offer) + " price");
    game.control().addMoney(s["stalls"][size_t(offer)]["price"].get<int>(), false, Vec3(0));
    game.run("tap stall " + std::to_string(offer) + " price");
    ASSERT_EQ(game.state()["stalls"][size_t(offer)]["state"], 2);
    EXPECT_EQ(game.haptics->pulses, (std::vector<std::string>{"error", "purchase"}));

    game.run("tap button GameUI/SettingsButton");
    game.run("tap button SettingsUI/Panel/VibrationButton");
    game.run("tap button SettingsUI/Panel/ResumeButton");
    EXPECT_FALSE(game.prefs().gameJson.isVibration);
    game.haptics->pulses.clear();
    game.run("tap stall 0");
    game.run("tap spot 0");
    EXPECT_TRUE(game.haptics->pulses.empty()) << "the switch is off";
    EXPECT_FALSE(game.state()["sound"]["last"].empty()) << "the taps still sound";
}

} // namespace
} // namespace sk
