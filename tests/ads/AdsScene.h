#pragma once
// The whole game scene with the simulated ad service, a fixed device and a memory store, stepped the
// way a program steps it: the ad service's clock, then the world's frame.

#include "common/GameJsonAds.h"
#include "engine/core/Ref.h"
#include "engine/core/World.h"
#include "engine/services/FixedDeviceFacts.h"
#include "engine/services/PlatformServices.h"
#include "engine/services/SimulatedAdService.h"
#include "services/KVInternetSend.h"

#include <memory>
#include <string>
#include <vector>

namespace sk {

class MainControl;
class LevelControl;
class LevelPC;
class KVAds;
class ToiletPC;
class WaitPointPC;

namespace test {

struct AdsOptions {
    // The ad settings stored by an earlier run (the defaults with rewarded videos on).
    GameJsonAds ads = defaultAds();
    bool developmentBuild = false;
    bool online = true;
    bool failInitialise = false;
    bool failLoad = false;
    bool failShow = false;
    std::string platform = "Linux";

    static GameJsonAds defaultAds();
};

class AdsScene {
  public:
    explicit AdsScene(AdsOptions options = {});
    ~AdsScene();

    PlatformServices services;
    FixedDeviceFacts* device = nullptr;
    std::shared_ptr<SimulatedAdService> sim;
    World world;
    Ref<MainControl> mc;
    Ref<LevelControl> control;
    Ref<KVInternetSend> sender;

    // Program frames of 1/60 s: the ad service's tick, then the world's frame.
    void step(double seconds);
    // Start-up, the first game start and the first loads (1.2 s after set-up), with the service's
    // moments for initialising and loading.
    void startGame() { step(2.5); }

    LevelPC* level() const;
    KVAds& interstitial() const;
    KVAds& rewarded() const;
    // The first stall or spot of the live level that is ready for sale (state 1), or null.
    ToiletPC* readyStall(int skip = 0) const;
    WaitPointPC* readySpot(int skip = 0) const;
    // The records sent to a table, oldest first.
    std::vector<KVInternetSend::SentRecord> sentTo(Enum_TableName table) const;
    // The report codes ("levelStatus" fields, or "" when absent) of the game-playing records.
    std::vector<std::string> playingCodes() const;
    static std::string field(const KVInternetSend::SentRecord& record, const std::string& name);
};

} // namespace test
} // namespace sk

namespace sk::test {
// How many log lines are exactly `line`, and how many begin with `head`.
int countLines(const std::vector<std::string>& lines, std::string_view line);
int countStarting(const std::vector<std::string>& lines, std::string_view head);
} // namespace sk::test
