/*
 * Gives level tests a running level without the game's own start-up. The constructor wires the
 * services and root controllers, makes a camera and a customer template, and has buildLevel() lay
 * out the node tree, but leaves the level without a definition. A test then calls setUp(), which
 * passes one to the level, and only after that reads or clicks stalls and spots through the
 * accessors. The raw pointers refer to objects held by world, so none may outlive the fixture.
 */
#pragma once
// A small level built in code on a real World: six stalls and four spots over three camera areas, two
// walk rows, two exit points and the exit volume, with the root controllers the level talks to.

#include "common/JsonLevelProperties.h"
#include "common/JsonLevelSave.h"
#include "common/KVCatch.h"
#include "customers/PersonPC.h"
#include "engine/core/SceneNode.h"
#include "engine/core/World.h"
#include "engine/physics/BoxVolume.h"
#include "engine/scene/Camera.h"
#include "engine/scene/MeshRenderer.h"
#include "engine/scene/WorldText.h"
#include "engine/services/MemoryPrefStore.h"
#include "engine/services/PlatformServices.h"
#include "fixtures/ToiletPC.h"
#include "fixtures/WaitPointPC.h"
#include "flow/LevelControl.h"
#include "flow/MainControl.h"
#include "level/LevelPC.h"
#include "prefabs/CustomerPrefab.h"
#include "prefabs/SpotPrefab.h"
#include "prefabs/StallPrefab.h"
#include "services/KVInternetSend.h"
#include "services/KvPrefs.h"

#include <memory>
#include <string>
#include <vector>

namespace sk::test {

// One element record of a definition: kind, list position, price, number, type, payment, first state.
inline std::vector<std::string> record(const std::string& kind, int position, int price, int number, int type,
                                       const std::string& payment, const std::string& state) {
    // The fields carry no names, so their order is all that tells them apart; numbers are stored
    // as text.
    return {kind,
            std::to_string(position),
            std::to_string(price),
            std::to_string(number),
            std::to_string(type),
            payment,
            state};
}

// The stalls' and spots' areas and headings of the fixture level.
inline constexpr int stallAreas[6] = {0, 0, 0, 1, 1, 2};
// Indexed by spot, as stallAreas is by stall. buildLevel() writes the areas into the node names,
// so spot 3 becomes "WaitPoint-2". The lengths must match the loops there and in
// defaultDefinition().
inline constexpr int spotAreas[4] = {0, 0, 1, 2};

// Stalls 0, 1 and spot 0 open, stall 2 ready for 30, the rest closed; prices 10 x (position + 1).
inline JsonLevelProperties defaultDefinition() {
    JsonLevelProperties def;
    def.levelNumber = 7;
    def.levelGameGroundNumber = 1;
    def.nextLevelValue = 100;
    def.elemanlarSiraylaMiAcilsin = 1;
    // Stall 3, for example, gives {"toilet", "3", "40", "23", "0", "money", "close"}: price 10 x
    // 4, number 20 + 3, type 3 % 3.
    for (int i = 0; i < 6; ++i)
        def.strFirstValues.push_back(record("toilet", i, 10 * (i + 1), 20 + i, i % 3, "money",
                                            i < 2 ? "open" : (i == 2 ? "ready" : "close")));
    for (int i = 0; i < 4; ++i)
        def.strFirstValues.push_back(
            record("waitpoint", i, 10 * (i + 1), 0, 0, "money", i == 0 ? "open" : "close"));
    return def;
}

// mc keeps the address of services, a member of this struct, so a fixture has to stay where it was
// constructed.
struct LevelFixture {
    World world;
    PlatformServices services;
    SceneNode* root = nullptr;
    MainControl* mc = nullptr;
    KvPrefs* prefs = nullptr;
    LevelControl* lc = nullptr;
    KVInternetSend* sender = nullptr;
    Camera* camera = nullptr;
    SceneNode* levelNode = nullptr;
    LevelPC* level = nullptr;
    SceneNode* finish = nullptr;
    SceneNode* exitVolume = nullptr;
    std::vector<SceneNode*> cameraPositions;
    std::vector<SceneNode*> exitPoints;

    explicit LevelFixture(uint64_t seed = 1, int rewardedVideo = 0) {
        // Seeded before anything is built, so that random draws repeat from run to run for the
        // same seed.
        world.random().setSeed(seed);
        // The store has to exist before prefs->firstSetting below dereferences it.
        services.store = std::make_unique<MemoryPrefStore>();

        root = &world.createNode("Root");
        mc = &root->addComponent<MainControl>();
        // The start-up sequence is not under test; the fixture wires the controllers itself.
        world.scheduler().cancelCalls(*mc);
        mc->services = &services;
        prefs = &root->addComponent<KvPrefs>();
        prefs->firstSetting(*services.store, 1, true, true);
        // Written after firstSetting, so the constructor's argument has the last word.
        prefs->gameJsonAds.isRewardedVideo = rewardedVideo;
        lc = &root->addComponent<LevelControl>();
        sender = &root->addComponent<KVInternetSend>();
        mc->kvPrefs = prefs;
        mc->levelControl = lc;
        mc->kVInternetSend = sender;
        lc->mc = mc;
        // Comes last because it is handed mc, whose services, prefs and level control are in place
        // by now.
        sender->firstSetting(*mc);

        SceneNode& cameraNode = world.createNode("Main Camera");
        camera = &cameraNode.addComponent<Camera>();
        world.setMainCamera(camera);

        SceneNode& customer = buildCustomerTemplate(world, root);
        // The template only serves as the sample for customers, so it is kept inactive and takes
        // no part in the scene itself.
        customer.setActive(false);
        lc->samplerPerson = customer.getComponent<PersonPC>();

        buildLevel();
        lc->currentLevel = level;
    }

    void buildLevel() {
        levelNode = &world.createNode("Level", root);
        level = &levelNode->addComponent<LevelPC>();

        SceneNode& cameraParent = world.createNode("CameraParent", levelNode);
        for (int i = 0; i < 3; ++i) {
            SceneNode& p = world.createNode("Cam" + std::to_string(i), &cameraParent);
            // One position for each area, 8 apart along z: -12, -4 and 4.
            p.setPosition(Vec3(0, 12, -12 + 8.0f * i));
            p.setEulerAngles(Vec3(50, 0, 0));
            cameraPositions.push_back(&p);
        }

        finish = &world.createNode("NextArea", levelNode);
        world.createNode("TextMoney", finish).addComponent<WorldText>();
        world.createNode("Text", finish).addComponent<WorldText>();
        world.createNode("Back1", finish)
            .addComponent<MeshRenderer>(MeshShape::Box, makeMaterial(Rgba(0.2f, 0.6f, 0.3f, 1)));
        world.createNode("Back2", finish);
        level->setUpState().nextAreaTrf = finish;

        // As the level layouts place them: the first point to the right of the second.
        world.createNode("BubbleSizeControlPoint", levelNode).setPosition(Vec3(1, 0, 0));
        world.createNode("BubbleSizeControlPoint2", levelNode).setPosition(Vec3(-1, 0, 0));

        SceneNode& toilets = world.createNode("Toilets", levelNode);
        for (int i = 0; i < 6; ++i) {
            // The name holds the area and a number counted from 1, so stall 3 is "Toilet-1-4".
            SceneNode& s = world.createNode(
                "Toilet-" + std::to_string(stallAreas[i]) + "-" + std::to_string(i + 1), &toilets);
            s.setLocalPosition(Vec3(-5 + 2.0f * i, 0, 12));
            // Alternate sides so side requirements can be drawn.
            s.setLocalEulerAngles(Vec3(0, i % 2 == 0 ? 0 : 180, 0));
            buildStall(s);
        }
        level->setUpState().parentToilets = &toilets;

        SceneNode& spots = world.createNode("WaitPoints", levelNode);
        for (int i = 0; i < 4; ++i) {
            SceneNode& s = world.createNode("WaitPoint-" + std::to_string(spotAreas[i]), &spots);
            // The spots stand at z 0 and the stalls at z 12, which leaves room for the walk rows
            // at 4 and 8 between them.
            s.setLocalPosition(Vec3(-3 + 2.0f * i, 0, 0));
            buildSpot(s);
        }
        level->setUpState().parentWaitPoint = &spots;

        SceneNode& walk = world.createNode("WalkPoints", levelNode);
        // Ten points, five to a row from x -6 to 6. They share one name, so only order and
        // position tell them apart.
        for (float z : {4.0f, 8.0f})
            for (int c = 0; c < 5; ++c)
                world.createNode("w", &walk).setPosition(Vec3(-6 + 3.0f * c, 0, z));
        level->setUpState().parentWalkPoint = &walk;

        SceneNode& exits = world.createNode("ExitPoints", levelNode);
        exits.setPosition(Vec3(0, 0, -8));
        for (float x : {-10.0f, 10.0f}) {
            SceneNode& e = world.createNode("Exit", &exits);
            // A world position, unlike the local ones of the stalls and spots: the parent already
            // stands at z -8, and a local -8 would put the points at -16.
            e.setPosition(Vec3(x, 0, -8));
            exitPoints.push_back(&e);
        }
        level->setUpState().parentExitPoint = &exits;

        exitVolume = &world.createNode("ExitVolume", levelNode);
        exitVolume->setPosition(Vec3(0, 1, -8));
        // Wide enough along x to take in both exit points, at -10 and 10.
        exitVolume->addComponent<BoxVolume>(Vec3(30, 3, 2));
        auto& exitCatch = exitVolume->addComponent<KVCatch>();
        exitCatch.catchType = EnumCatchType::DestroyPerson;
        // The level itself receives these contacts, so its component has to exist before the
        // volume is wired.
        exitCatch.catchReceiver = level;
    }

    // The definition is taken by value and moved on, so a test can alter a copy of
    // defaultDefinition() and pass that.
    void setUp(JsonLevelProperties def = defaultDefinition()) { level->firstSetting(*mc, 1, std::move(def)); }

    // at() throws on a bad index, and so also while the list is still empty; buildLevel() sets
    // only the parent nodes, not the lists.
    ToiletPC& stall(size_t i) { return *level->state().toiletPCsList.at(i); }
    WaitPointPC& spot(size_t i) { return *level->state().waitPointPCsList.at(i); }

    // A copy in list order, so a test can compare the whole row at once or keep it to set against
    // a later one.
    std::vector<int> stallStates() {
        std::vector<int> out;
        for (auto& s : level->state().toiletPCsList)
            out.push_back(s->isOpenToilet);
        return out;
    }
    std::vector<int> spotStates() {
        std::vector<int> out;
        for (auto& s : level->state().waitPointPCsList)
            out.push_back(s->isOpened);
        return out;
    }
    // Reads from the store and not from the level, so it shows only what has been written there.
    JsonLevelSave stored() { return JsonLevelSave::getJson(*services.store); }
};

} // namespace sk::test
