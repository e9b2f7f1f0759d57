#include "prefabs/GameSceneBuilder.h"

#include "customers/PersonPC.h"
#include "engine/core/Log.h"
#include "engine/core/World.h"
#include "engine/scene/MeshRenderer.h"
#include "engine/scene/ParticleEffect.h"
#include "engine/services/PlatformServices.h"
#include "engine/services/SimulatedAdService.h"
#include "fixtures/ToiletPC.h"
#include "flow/LevelControl.h"
#include "flow/LevelCreate.h"
#include "flow/MainControl.h"
#include "prefabs/CameraPrefab.h"
#include "prefabs/CustomerPrefab.h"
#include "prefabs/GuidePrefab.h"
#include "prefabs/HudPrefab.h"
#include "prefabs/LevelPrefab.h"
#include "prefabs/RatePrefab.h"
#include "prefabs/ScreenLabelPlacement.h"
#include "prefabs/StallPrefab.h"
#include "presentation/PanelAdmin.h"
#include "presentation/PanelGame.h"
#include "presentation/PanelMain.h"
#include "presentation/RefusalToast.h"
#include "presentation/StoreNotice.h"
#include "services/KVAds.h"
#include "services/KVInternetSend.h"
#include "services/KVRateUs.h"
#include "services/KvPrefs.h"
#include "services/KvStatics.h"

#include <memory>
#include <string>
#include <utility>

namespace sk {

namespace {

// The build's version, stamped into the player record (a higher one migrates older records).
constexpr int32_t gameVersion = 1;
constexpr int groundCount = 6;

SceneNode& effect(World& world, SceneNode& parent, const char* name, Vec3 position, Rgba color) {
    SceneNode& n = world.createNode(name, &parent);
    n.setPosition(position);
    auto& fx = n.addComponent<ParticleEffect>();
    fx.color = color;
    fx.burstCount = 60;
    fx.duration = 1.6f;
    fx.speed = 4.0f;
    fx.particleSize = 0.22f;
    return n;
}

// The room around every level: a wide tiled floor beyond the level's own and the back wall, so
// the camera never looks past the edge of the restroom.
void buildRoom(World& world, SceneNode& parent) {
    SceneNode& room = world.createNode("Room", &parent);
    auto slab = [&](const char* name, Vec3 pos, Vec3 size, Rgba color) {
        SceneNode& n = world.createNode(name, &room);
        n.setPosition(pos);
        n.setLocalScale(size);
        n.addComponent<MeshRenderer>(MeshShape::Box, makeMaterial(color, name));
    };
    slab("OuterFloor", Vec3(0, -0.12f, 8), Vec3(80, 0.1f, 80), Rgba(0.36f, 0.42f, 0.48f, 1));
    slab("BackWall", Vec3(0, 2, 32), Vec3(80, 4, 0.4f), Rgba(0.78f, 0.86f, 0.9f, 1));
}

} // namespace

SceneNode& GameSceneBuilder::buildLoadingScreen() {
    World& world = world_;
    SceneNode& root = world.createNode("Game");
    // The root controller first: its creation hook schedules start-up 0.1 s of world time from now,
    // by which time every reference below is set.
    auto& mc = root.addComponent<MainControl>();
    mc.services = &services_;
    mc.version = gameVersion;
    root.addComponent<KvPrefs>();
    root.addComponent<LevelControl>();
    root.addComponent<LevelCreate>();
    root.addComponent<KvStatics>();

    CameraPrefab::build(world);
    // The bubble template and pictures, which take longest to paint, come with the rest: no frame
    // shows a bubble before the level runs.
    SceneNode& hud = HudPrefab::buildScreens(world);
    hud_ = hud;
    root_ = root;
    return root;
}

SceneNode& GameSceneBuilder::buildRest() {
    World& world = world_;
    PlatformServices& services = services_;
    if (!root_.get() || !hud_.get())
        buildLoadingScreen();
    SceneNode& root = *root_.get();
    SceneNode& hud = *hud_.get();
    auto& mc = *root.getComponent<MainControl>();
    auto& control = *root.getComponent<LevelControl>();
    HudPrefab::addBubbles(hud);
    // Ahead of any subsystem the rest adds. A program that opens its services once the loading
    // screen shows attaches them in between, so the subsystems run in the order a single build
    // gives them either way.
    if (SceneNode* bubbles = hud.find("BubbleParent")) {
        const PanelGame* panel = hud.getComponent<PanelGame>();
        auto labels = std::make_unique<ScreenLabelPlacement>(world, *bubbles,
                                                             panel ? panel->refusalToast.get() : nullptr);
        labels_ = labels.get();
        world.addSubsystem(std::move(labels));
    }
    HudPrefab::addMotionControl(root, hud);
    HudPrefab::addSound(root);
    addFirstTimeGuide(root, hud, labels_);
    mc.pm = hud.getComponent<PanelMain>();
    if (SceneNode* admin = hud.find(HudPrefab::adminName))
        mc.panelAdmin = admin->getComponent<PanelAdmin>();
    mc.internetUI = hud.find(HudPrefab::internetName);
    if (SceneNode* notice = hud.find(std::string(HudPrefab::gameName) + "/" + HudPrefab::noticeName))
        if (auto* storeNotice = notice->getComponent<StoreNotice>())
            storeNotice->condition = services.storeCondition;

    SceneNode& senders = world.createNode("InternetSend", &root);
    mc.kVInternetSend = senders.addComponent<KVInternetSend>();
    SceneNode& firstSender = world.createNode("InternetSendFirstSetting", &root);
    mc.kVInternetSendFirstSetting = firstSender.addComponent<KVInternetSend>();
    // The two ad placements: interstitial and rewarded.
    SceneNode& adsNode = world.createNode("Ads", &root);
    mc.kVAds = adsNode.addComponent<KVAds>();
    SceneNode& rewardedNode = world.createNode("AdsRewarded", &root);
    mc.kVAdsRewarded = rewardedNode.addComponent<KVAds>();
    // The simulated service draws its ads over this world and stops its clock while one shows.
    if (auto* simulated = dynamic_cast<SimulatedAdService*>(services.ads.get()))
        simulated->attach(world);
    KVRateUs& rate = RatePrefab::build(world, hud, root);
    rate.mc = mc;
    mc.kVRateUs = rate;

    buildRoom(world, root);
    SceneNode& ground = world.createNode("GameGround", &root);
    control.gameGround = &ground;

    // Templates wait here, inactive, until level creation copies them. The level templates are only
    // prefabs: each level is built when it is played.
    SceneNode& pooling = world.createNode("GamePooling", &root);
    pooling.setActive(false);
    control.gamePooling = &pooling;
    for (int g = 1; g <= groundCount; ++g)
        control.sampleLevels.push_back(LevelPrefab::builtIn(g));
    SceneNode& person = buildCustomerTemplate(world, &pooling);
    control.samplerPerson = person.getComponent<PersonPC>();
    SceneNode& stall = world.instantiate(stallPrefab(), &pooling);
    control.sampleToilet = stall.getComponent<ToiletPC>();

    // The two level-end effects, above the middle of the restroom where every level's last camera
    // looks.
    SceneNode& effects = world.createNode("GameEndEffects", &root);
    control.gameEndAnimation1 =
        &effect(world, effects, "GameEndAnimation1", Vec3(-2.5f, 3, 6), Rgba(1, 0.85f, 0.2f, 1));
    control.gameEndAnimation2 =
        &effect(world, effects, "GameEndAnimation2", Vec3(2.5f, 3, 6), Rgba(0.3f, 0.8f, 1, 1));
    return root;
}

} // namespace sk
