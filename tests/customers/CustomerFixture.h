#pragma once
// A small live scene for customer tests: camera, HUD with the bubble template, root and game
// controllers, a bare level with one waiting spot, one stall from the stall template and an exit line.

#include "common/KVCatch.h"
#include "customers/PersonPC.h"
#include "engine/core/SceneNode.h"
#include "engine/core/World.h"
#include "engine/physics/BoxVolume.h"
#include "engine/scene/Camera.h"
#include "fixtures/ToiletPC.h"
#include "fixtures/WaitPointPC.h"
#include "flow/LevelControl.h"
#include "flow/MainControl.h"
#include "level/LevelPC.h"
#include "prefabs/CustomerPrefab.h"
#include "prefabs/HudPrefab.h"
#include "prefabs/StallPrefab.h"
#include "presentation/PanelGame.h"
#include "presentation/PanelMain.h"

#include <cstdint>
#include <functional>

namespace sk::test {

// A record of a given kind and pay, for tests that need exact bubble content.
inline PersonProperties makeRecord(EnumGenericPersonProperties kind, int32_t money,
                                   EnumDirection d = EnumDirection::Blank, int32_t number = 0,
                                   EnumToiletType type = EnumToiletType::Blank) {
    PersonProperties p(d, number, type);
    p.enumGenericPersonProperties = kind;
    p.money = money;
    return p;
}

struct CustomerWorld {
    World world;
    Camera* camera = nullptr;
    MainControl* mc = nullptr;
    LevelControl* control = nullptr;
    PanelGame* panel = nullptr;
    LevelPC* level = nullptr;
    WaitPointPC* spot = nullptr;
    WaitPointPC* otherSpot = nullptr;
    ToiletPC* stall = nullptr;
    SceneNode* templateNode = nullptr;

    static constexpr float exitZ = -20;
    // The spot's standing point; customers come from 10 units before it.
    static inline const Vec3 spotPoint{0, 0, -6};

    explicit CustomerWorld(uint64_t seed = 1) {
        world.random().setSeed(seed);
        SceneNode& cam = world.createNode("Camera");
        cam.setPosition(Vec3(0, 14, -18));
        cam.setEulerAngles(Vec3(40, 0, 0));
        camera = &cam.addComponent<Camera>();
        world.setMainCamera(camera);

        SceneNode& root = world.createNode("Root");
        mc = &root.addComponent<MainControl>();
        // The tests wire what they need by hand; the start-up sequence stays out.
        world.scheduler().cancelCalls(*mc);
        control = &root.addComponent<LevelControl>();
        control->mc = *mc;
        mc->levelControl = *control;
        SceneNode& hud = HudPrefab::build(world);
        auto* pm = hud.getComponent<PanelMain>();
        mc->pm = *pm;
        pm->firstSetting(*mc);
        panel = pm->panelGame.get();

        SceneNode& levelNode = world.createNode("Level");
        level = &levelNode.addComponent<LevelPC>();
        level->setUpState().mc = *mc;
        level->setUpState().bubbleSize = 1;
        SceneNode& exit = world.createNode("ExitPoints", &levelNode);
        exit.setPosition(Vec3(0, 0, exitZ));
        level->setUpState().parentExitPoint = exit;
        control->currentLevel = *level;

        spot = &makeSpot("Spot0", spotPoint);
        otherSpot = &makeSpot("Spot1", spotPoint + Vec3(4, 0, 0));

        SceneNode& stallNode = world.instantiate(stallPrefab(), &levelNode);
        stallNode.setPosition(Vec3(0));
        stall = stallNode.getComponent<ToiletPC>();
        stall->firstSetting(*level, 1, 0, 0);
        stall->isOpenToilet = 2;
        level->setUpState().toiletPCsList.emplace_back(stall);

        templateNode = &buildCustomerTemplate(world, &root);
        control->samplerPerson = *templateNode->getComponent<PersonPC>();
        world.advance(0.05);
    }

    // A waiting spot reduced to what a customer uses: the standing point and the arrival volume.
    WaitPointPC& makeSpot(const char* name, Vec3 at) {
        SceneNode& node = world.createNode(name, &level->node());
        node.setPosition(at);
        auto& wp = node.addComponent<WaitPointPC>();
        SceneNode& stand = world.createNode("pointPerson", &node);
        wp.pointPerson = stand;
        SceneNode& arrival = world.createNode("Arrival", &node);
        arrival.addComponent<BoxVolume>(Vec3(0.6f, 1.5f, 0.6f), Vec3(0, 0.75f, 0));
        auto& c = arrival.addComponent<KVCatch>();
        c.catchType = EnumCatchType::WaitPointPerson;
        c.catchReceiver = Ref<KV_CatchReceiver>(static_cast<KV_CatchReceiver*>(&wp));
        wp.isPlay = true;
        wp.isOpened = 2;
        level->setUpState().waitPointPCsList.emplace_back(&wp);
        return wp;
    }

    // A customer made from the template as the level makes one, set up with the level's times.
    PersonPC& makePerson(PersonProperties record = makeRecord(EnumGenericPersonProperties::Normal, 55),
                         SceneNode* parent = nullptr) {
        SceneNode& made = world.instantiate(*templateNode, parent ? parent : &level->node());
        auto* person = made.getComponent<PersonPC>();
        person->firstSetting(*level, record, level->state().time1, level->state().time2);
        level->setUpState().allPerson.emplace_back(person);
        return *person;
    }

    // A shown customer standing at `at`, away from the fixture's spots and stall, not under the level.
    PersonPC& freePerson(Vec3 at = Vec3(30, 0, 30)) {
        PersonPC& p =
            makePerson(makeRecord(EnumGenericPersonProperties::Normal, 55), &world.createNode("Free"));
        p.node().setActive(true);
        p.node().setPosition(at);
        return p;
    }

    // Advances frame by frame until `done` holds or `limit` seconds pass; the time it took.
    double runUntil(const std::function<bool()>& done, double limit) {
        const double start = world.time().time;
        while (!done() && world.time().time - start < limit)
            world.advance(1.0 / 60);
        return world.time().time - start;
    }

    // A customer standing on the spot, its countdowns just started.
    PersonPC& arrivedPerson(PersonProperties record = makeRecord(EnumGenericPersonProperties::Normal, 55)) {
        PersonPC& p = makePerson(record);
        p.walkStartPoint(spot, 0);
        runUntil([&] { return spot->isReadyClick; }, 10);
        return p;
    }
};

} // namespace sk::test
