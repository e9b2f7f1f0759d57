#pragma once
// A small game scene for the flow tests: the root node with the controllers, the HUD, the camera, two
// senders, the level-end effects and six level templates built from small code-made layouts.

#include "engine/core/Ref.h"
#include "engine/core/World.h"
#include "engine/services/MemoryPrefStore.h"
#include "engine/services/PlatformServices.h"
#include "prefabs/LevelLayout.h"

#include <functional>
#include <string>
#include <vector>

namespace sk {

class MainControl;
class LevelControl;
class LevelCreate;
class LevelPC;
class KvPrefs;
class KvStatics;
class KVInternetSend;
class PanelMain;
class PrefStore;

namespace test {

// Services with a fresh memory store.
PlatformServices memoryServices(bool developmentBuild = false);
// A store that refuses writes of chosen keys, as a store that fails part-way would.
class FailingStore : public MemoryPrefStore {
  public:
    std::string failSetKey;
    std::string failDeleteKey;
    bool setString(std::string_view key, std::string_view value) override;
    bool deleteKey(std::string_view key) override;
};
// Stores a player record whose next level is `levelNo`, as an earlier run would have left it.
void storePlayerLevel(PrefStore& store, int levelNo);
// Stores ad settings (over the defaults) as an earlier run would have left them.
void storeAds(PrefStore& store, int isInternetOlmadanOyunAcilmasin, int isPublishertatics = 1);

// A layout with `stalls` stalls and `spots` spots spread over `cameras` areas (elements 0..2 and spot
// 0 in area 0), one walk row and two exit points.
LevelLayout fixtureLayout(int ground, int stalls = 14, int spots = 5, int cameras = 4);

struct FlowOptions {
    // The layout of each template, by ground number; the default is fixtureLayout(ground).
    std::function<LevelLayout(int ground)> layout;
    // How many templates the scene carries (the built-in definitions need six).
    int templates = 6;
    bool withCustomers = false;
};

// The scene, built at construction; start-up runs 0.1 s later as in the game.
class FlowScene {
  public:
    explicit FlowScene(PlatformServices& services, FlowOptions options = {});
    ~FlowScene();

    World world;
    PlatformServices& services;
    Ref<MainControl> mc;
    Ref<LevelControl> control;
    Ref<LevelCreate> create;
    Ref<KvPrefs> prefs;
    Ref<KvStatics> statics;
    Ref<KVInternetSend> sender;
    Ref<KVInternetSend> firstSender;
    Ref<PanelMain> pm;
    Ref<SceneNode> gameGround;
    Ref<SceneNode> effect1;
    Ref<SceneNode> effect2;

    PrefStore& store() const { return *services.store; }
    LevelPC* level() const;
    // Tables of the records the game sender kept, and their field by name ("" when absent).
    std::vector<std::string> sentTables() const;
    static std::string field(const std::vector<std::pair<std::string, std::string>>& fields,
                             const std::string& name);
    bool loadingShown() const;
    // Runs start-up and the first game start (0.1 s + 0.2 s), and a little more.
    void startGame() { world.advance(0.5); }
};

} // namespace test
} // namespace sk
