/*
 * Builds in code the scene and the stored data that the game flow tests run on. The store helpers
 * write records before a scene exists, FailingStore refuses chosen keys, and the FlowScene
 * constructor wires controllers, HUD, senders, templates and effects together by hand. Nothing is
 * played during construction: a test prepares the store, builds the scene, then advances its
 * world, and the controllers read the services it was given. Those services must outlive the
 * scene, and passing the same ones to a second scene acts as a relaunch.
 */
#include "FlowScene.h"

#include "customers/PersonPC.h"
#include "engine/core/Log.h"
#include "engine/core/Random.h"
#include "engine/records/StoredRecord.h"
#include "engine/scene/ParticleEffect.h"
#include "flow/LevelControl.h"
#include "flow/LevelCreate.h"
#include "flow/MainControl.h"
#include "level/LevelPC.h"
#include "prefabs/CameraPrefab.h"
#include "prefabs/CustomerPrefab.h"
#include "prefabs/HudPrefab.h"
#include "prefabs/LevelPrefab.h"
#include "presentation/PanelAdmin.h"
#include "presentation/PanelMain.h"
#include "services/KVInternetSend.h"
#include "services/KvPrefs.h"
#include "services/KvStatics.h"

namespace sk::test {

PlatformServices memoryServices(bool developmentBuild) {
    PlatformServices services;
    services.store = std::make_unique<MemoryPrefStore>();
    services.developmentBuild = developmentBuild;
    return services;
}

// A refused write returns false without reaching the memory store, so the old value stays. An
// empty failSetKey refuses nothing.
bool FailingStore::setString(std::string_view key, std::string_view value) {
    if (!failSetKey.empty() && key == failSetKey)
        return false;
    return MemoryPrefStore::setString(key, value);
}

// The key remains stored after a refused deletion, as hasKey will show.
bool FailingStore::deleteKey(std::string_view key) {
    if (!failDeleteKey.empty() && key == failDeleteKey)
        return false;
    return MemoryPrefStore::deleteKey(key);
}

void storePlayerLevel(PrefStore& store, int levelNo) {
    Random random;
    GameJson player;
    // The defaults are filled in first; setting levelNo before this call would risk having it
    // replaced by them.
    player.firstSettings(random);
    player.levelNo = levelNo;
    StoredRecord::save(store, KvPrefs::gameStrKey, player);
    store.setInt(KvPrefs::isMyPrefsKey, 1);
}

void storeAds(PrefStore& store, int isInternetOlmadanOyunAcilmasin, int isPublishertatics) {
    GameJsonAds ads;
    ads.firstSetting();
    ads.isInternetOlmadanOyunAcilmasin = isInternetOlmadanOyunAcilmasin;
    ads.isPublishertatics = isPublishertatics;
    StoredRecord::save(store, KvPrefs::gameStrAdsKey, ads);
    // Adds a level 1 player record only when there is none, so a level stored earlier by
    // storePlayerLevel is kept.
    if (!store.hasKey(KvPrefs::gameStrKey))
        storePlayerLevel(store, 1);
}

LevelLayout fixtureLayout(int ground, int stalls, int spots, int cameras) {
    LevelLayout layout;
    layout.ground = ground;
    layout.name = "fixture" + std::to_string(ground);
    // At least one area, so that the clamps below give area 0 when there are no cameras and not
    // -1.
    const int areas = cameras > 0 ? cameras : 1;
    for (int a = 0; a < cameras; ++a) {
        LevelLayout::CameraPose pose;
        // Areas lie 6 units apart along z: -9, -3, 3 and 9 for four cameras.
        pose.position = Vec3(0, 12, -9 + 6.0f * float(a));
        layout.cameras.push_back(pose);
    }
    for (int i = 0; i < stalls; ++i) {
        LevelLayout::Stall s;
        // The first three stalls go to area 0, then four to each further area, with the rest in
        // the last one. With the default 14 stalls and 4 areas, 3 to 6 get area 1, 7 to 10 area 2,
        // and 11 to 13 area 3.
        s.area = i < 3 ? 0 : std::min(1 + (i - 3) / 4, areas - 1);
        s.number = 1 + i % 6;
        // Rows of seven: stall 8 is second in the second row, at x = -4 and z = 8.
        s.position = Vec3(-6.0f + 2.0f * float(i % 7), 0, 4.0f + 4.0f * float(i / 7));
        s.yaw = i % 2 ? 180.0f : 0.0f;
        layout.stalls.push_back(s);
    }
    for (int j = 0; j < spots; ++j) {
        LevelLayout::Spot s;
        // Spots 0 and 1 share area 0; spots 2, 3 and 4 get areas 1, 2 and 3, and later ones stay
        // in the last area.
        s.area = j < 2 ? 0 : std::min(j - 1, areas - 1);
        s.position = Vec3(-4.0f + 2.0f * float(j), 0, -4);
        layout.spots.push_back(s);
    }
    layout.walkRows = {{Vec3(-6, 0, 1), Vec3(0, 0, 1), Vec3(6, 0, 1)}};
    layout.exitPoints = {Vec3(-8, 0, -12), Vec3(8, 0, -12)};
    return layout;
}

FlowScene::FlowScene(PlatformServices& services_, FlowOptions options) : services(services_) {
    Log::setConsole(false);
    CameraPrefab::build(world);
    SceneNode& hud = HudPrefab::build(world);
    SceneNode& root = world.createNode("Game");

    MainControl& m = root.addComponent<MainControl>();
    // The controller keeps a pointer to the caller's services, not a copy, so tests can inspect
    // the same store after the scene has gone.
    m.services = &services;
    prefs = root.addComponent<KvPrefs>();
    LevelControl& c = root.addComponent<LevelControl>();
    create = root.addComponent<LevelCreate>();
    statics = root.addComponent<KvStatics>();
    HudPrefab::addMotionControl(root, hud);

    pm = hud.getComponent<PanelMain>();
    m.pm = pm;
    m.panelAdmin = hud.getComponentInChildren<PanelAdmin>(true);
    m.internetUI = hud.find(HudPrefab::internetName);
    sender = world.createNode("Sender", &root).addComponent<KVInternetSend>();
    firstSender = world.createNode("SenderFirstSetting", &root).addComponent<KVInternetSend>();
    m.kVInternetSend = sender;
    m.kVInternetSendFirstSetting = firstSender;

    SceneNode& ground = world.createNode("GameGround", &root);
    ground.setActive(false);
    gameGround = ground;
    c.gameGround = ground;
    c.gamePooling = world.createNode("GamePooling", &root);
    SceneNode& templates = world.createNode("Templates", &root);
    templates.setActive(false);
    // Ground numbers start at 1 while the list starts at 0, so ground g ends up at sampleLevels[g
    // - 1].
    for (int g = 1; g <= options.templates; ++g) {
        const LevelLayout layout = options.layout ? options.layout(g) : fixtureLayout(g);
        c.sampleLevels.push_back(LevelPrefab::make(layout));
    }
    // Without this option samplerPerson stays unset, which keeps customers out of the tests that
    // don't need them.
    if (options.withCustomers)
        c.samplerPerson = buildCustomerTemplate(world, &templates).getComponent<PersonPC>();
    for (int i = 1; i <= 2; ++i) {
        SceneNode& e = world.createNode("GameEndAnimation" + std::to_string(i), &root);
        e.addComponent<ParticleEffect>();
        e.setActive(false);
        (i == 1 ? effect1 : effect2) = e;
    }
    c.gameEndAnimation1 = effect1;
    c.gameEndAnimation2 = effect2;

    mc = m;
    control = c;
}

FlowScene::~FlowScene() = default;

// Null between tearing down one level and building the next, so tests check the result before
// using it.
LevelPC* FlowScene::level() const {
    return control ? control->liveLevel() : nullptr;
}

std::vector<std::string> FlowScene::sentTables() const {
    std::vector<std::string> out;
    for (const auto& r : sender->sentRecords())
        out.emplace_back(enumName(r.table));
    return out;
}

// Returns the first match. A missing field and a field with empty text look the same to the
// caller.
std::string FlowScene::field(const std::vector<std::pair<std::string, std::string>>& fields,
                             const std::string& name) {
    for (const auto& [n, v] : fields)
        if (n == name)
            return v;
    return "";
}

bool FlowScene::loadingShown() const {
    return pm && pm->loadingUI && pm->loadingUI->activeSelf();
}

} // namespace sk::test
