// The glossary's table of state keys (docs/GLOSSARY.md) against the keys the play driver prints: a short
// play in process that reaches every phase with members of its own (no level yet, customers walking and
// waiting, every element open, an interstitial and a rewarded video on screen) collects every key path
// of the `state` answers, and each printed key the table lacks, or table key never printed, is named.

#include "app/headless/DriverScript.h"
#include "app/headless/PlayDriver.h"
#include "app/headless/ServiceWiring.h"

#include "common/GameJson.h"
#include "common/GameJsonAds.h"
#include "engine/core/Random.h"
#include "engine/core/ScopedLogCapture.h"
#include "engine/core/World.h"
#include "engine/records/StoredRecord.h"
#include "engine/services/FixedDeviceFacts.h"
#include "engine/services/MemoryPrefStore.h"
#include "engine/services/PlatformServices.h"
#include "engine/services/SimulatedAdService.h"
#include "prefabs/GameScene.h"
#include "services/KvPrefs.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <fstream>
#include <map>
#include <set>
#include <string>
#include <vector>

namespace sk {
namespace {

using Json = nlohmann::ordered_json;

// The glossary's notation: "a.b" is member b of object a, "a[].b" member b of every element of array a.
// An array of numbers is one key; its elements are not keys of their own.
void collectKeys(const Json& value, const std::string& path, std::set<std::string>& keys) {
    if (value.is_object()) {
        for (const auto& [name, member] : value.items()) {
            const std::string key = path.empty() ? name : path + "." + name;
            keys.insert(key);
            collectKeys(member, key, keys);
        }
    } else if (value.is_array()) {
        for (const Json& element : value)
            if (element.is_object())
                collectKeys(element, path + "[]", keys);
    }
}

// The first cell of every table row of the section headed `heading`, each given in backticks; a row whose
// first cell holds no backticked name (the table's head and rule) is skipped. Key -> its line number.
std::map<std::string, int> tableKeys(std::istream& in, const std::string& heading,
                                     std::vector<std::string>& doubled) {
    std::map<std::string, int> keys;
    bool inSection = false;
    int number = 0;
    for (std::string line; std::getline(in, line);) {
        ++number;
        if (line.rfind("## ", 0) == 0) {
            inSection = line == heading;
            continue;
        }
        if (!inSection || line.rfind("| `", 0) != 0)
            continue;
        const size_t close = line.find('`', 3);
        const size_t cellEnd = line.find('|', 1);
        if (close == std::string::npos || (cellEnd != std::string::npos && close > cellEnd))
            continue;
        const std::string key = line.substr(3, close - 3);
        if (!keys.emplace(key, number).second)
            doubled.push_back(key + " (line " + std::to_string(number) + ")");
    }
    return keys;
}

std::string joined(const std::vector<std::string>& names) {
    std::string out;
    for (const std::string& n : names)
        out += (out.empty() ? "" : ", ") + n;
    return out;
}

// The whole game on a memory store, as the headless program steps it (the ad service's clock, then the
// world's frame), with the driver's answers kept in memory.
struct DrivenGame {
    PlatformServices services;
    std::shared_ptr<SimulatedAdService> ads;
    World world;
    Ref<SceneNode> root;
    std::unique_ptr<PlayDriver> driver;
    std::vector<std::string> printed;

    DrivenGame() {
        services.store = std::make_unique<MemoryPrefStore>();
        // The development keys open every element.
        services.developmentBuild = true;
        services.settings.androidGameId = "1000001";
        services.settings.iosGameId = "1000002";
        auto device = std::make_unique<FixedDeviceFacts>();
        ads = std::make_shared<SimulatedAdService>(device.get());
        services.device = std::move(device);
        services.ads = ads;
        // An earlier run left a player record and ad settings with rewarded videos on and an
        // interstitial every 20 seconds.
        Random random;
        GameJson player;
        player.firstSettings(random);
        StoredRecord::save(*services.store, KvPrefs::gameStrKey, player);
        GameJsonAds settings;
        settings.firstSetting();
        settings.isRewardedVideo = 1;
        settings.reklamKacSaniyedeBirCiksin = 20;
        StoredRecord::save(*services.store, KvPrefs::gameStrAdsKey, settings);
        services.store->setInt(KvPrefs::isMyPrefsKey, 1);

        world.random().setSeed(7);
        root = &buildGameScene(world, services);
        attachServices(world, services);
        driver = std::make_unique<PlayDriver>(world, services, root, 7, nullptr, [this] {
            ads->tick(1.0f / 60);
            world.frame(1.0f / 60);
        });
        driver->setAnswerSink([this](std::string_view line) { printed.emplace_back(line); });
    }

    ~DrivenGame() { detachServices(services); }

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
        if (printed.size() != 1)
            return nullptr;
        return Json::parse(printed[0], nullptr, false);
    }
};

// The first stall or spot on sale for a video, as "stall I" or "spot I"; "" when there is none.
std::string videoOffer(const Json& state) {
    for (const char* list : {"stalls", "spots"})
        for (const Json& e : state[list])
            if (e["state"] == 1 && (e["kind"] == 2 || e["kind"] == 3))
                return std::string(list).substr(0, std::string(list).size() - 1) + " " + e["index"].dump();
    return "";
}

TEST(Glossary, NamesEveryStateKeyThePlayDriverPrintsAndNoOther) {
    ScopedLogCapture quiet;
    DrivenGame game;
    std::set<std::string> printed;
    const auto take = [&](const char* when) {
        const Json s = game.state();
        EXPECT_TRUE(s.is_object()) << when;
        collectKeys(s, "", printed);
        return s;
    };

    take("before the first frame");
    // Customers arrive, wait and walk; the first one ready is sent to a stall.
    bool tapped = false;
    bool videoSeen = false;
    bool interstitialSeen = false;
    for (int step = 0; step < 40 && !tapped; ++step) {
        game.run("wait 0.5");
        const Json s = take("in play");
        if (s["phase"] != "playing")
            continue;
        for (const Json& spot : s["spots"])
            if (spot["ready"] == true) {
                game.run("tap spot " + spot["index"].dump());
                game.run("tap stall 0");
                tapped = true;
                break;
            }
    }
    EXPECT_TRUE(tapped) << "a customer stood ready at a spot";
    // A rewarded video on screen, watched to the end: elements are opened one by one (the development
    // key R) until the unlock pass offers one for a video.
    std::string offer;
    for (int step = 0; step < 20 && offer.empty(); ++step) {
        offer = videoOffer(take("with elements on sale"));
        if (offer.empty()) {
            game.run("key R");
            game.run("wait 0.5");
        }
    }
    if (!offer.empty()) {
        game.run("tap " + offer + " video");
        game.run("wait 0.1");
        videoSeen = take("during a rewarded video")["ads"]["showing"] == "rewarded";
        game.run("ad complete");
    }
    // Every element open, then play on until the timed interstitial covers the screen.
    game.run("key T");
    for (int step = 0; step < 60 && !interstitialSeen; ++step) {
        game.run("wait 0.5");
        interstitialSeen = take("with every element open")["ads"]["showing"] == "interstitial";
    }
    game.run("ad skip");
    game.run("wait 1");
    const Json open = take("after the ads");
    EXPECT_TRUE(videoSeen) << "a video offer was tapped and its video shown";
    EXPECT_TRUE(interstitialSeen) << "the timed interstitial was shown";
    EXPECT_FALSE(open["customers"].empty()) << "the customers' members were printed";
    for (const char* list : {"stalls", "spots"})
        for (const Json& e : open[list])
            EXPECT_EQ(e["state"], 2) << list << " " << e["index"] << " is open";

    std::ifstream file(SK_SOURCE_DIR "/docs/GLOSSARY.md");
    ASSERT_TRUE(file) << "docs/GLOSSARY.md cannot be read";
    std::vector<std::string> doubled;
    const std::map<std::string, int> documented = tableKeys(file, "## The `state` keys", doubled);
    ASSERT_FALSE(documented.empty()) << "docs/GLOSSARY.md has no table under \"## The `state` keys\"";
    EXPECT_TRUE(doubled.empty()) << "keys listed twice: " << joined(doubled);

    std::vector<std::string> undocumented, neverPrinted;
    for (const std::string& key : printed)
        if (!documented.count(key))
            undocumented.push_back(key);
    for (const auto& [key, line] : documented)
        if (!printed.count(key))
            neverPrinted.push_back(key + " (line " + std::to_string(line) + ")");
    EXPECT_TRUE(undocumented.empty())
        << "printed by state but missing from docs/GLOSSARY.md: " << joined(undocumented);
    EXPECT_TRUE(neverPrinted.empty())
        << "in docs/GLOSSARY.md but never printed by state: " << joined(neverPrinted);
}

} // namespace
} // namespace sk
