#include "common/EnumPersonMode.h"
#include "customers/PersonPC.h"
#include "engine/core/ScopedLogCapture.h"
#include "engine/core/World.h"
#include "engine/services/MemoryPrefStore.h"
#include "engine/services/PlatformServices.h"
#include "fixtures/ToiletPC.h"
#include "fixtures/WaitPointPC.h"
#include "flow/LevelControl.h"
#include "flow/LevelCreate.h"
#include "level/LevelPC.h"
#include "prefabs/GameScene.h"

#include <gtest/gtest.h>

namespace sk {
namespace {

// The whole game on each layout with every stall and spot open: customers come to the spots, are
// sent to each stall once, sit (their contact with the seat), pay and leave, and the exit volume
// removes every one of them. Walks that missed a volume would leave a customer standing.
class ServeEveryStall : public testing::TestWithParam<int> {};

TEST_P(ServeEveryStall, EachCustomerSitsPaysAndIsRemovedAtTheExit) {
    ScopedLogCapture quiet;
    World world;
    world.setViewportSize(Vec2(1080, 1920));
    world.random().setSeed(uint64_t(GetParam()) * 7919u);
    PlatformServices services;
    services.store = std::make_unique<MemoryPrefStore>();
    SceneNode& root = buildGameScene(world, services);
    world.advance(1.0);
    auto& control = *root.getComponent<LevelControl>();
    if (GetParam() != 1) {
        world.destroy(control.currentLevel->node());
        world.advance(1.0 / 60.0);
        control.levelNumber = GetParam();
        root.getComponent<LevelCreate>()->levelCerate1_Level();
        world.advance(0.3);
    }
    LevelPC* level = control.currentLevel.get();
    ASSERT_NE(level, nullptr);
    for (const auto& t : level->state().toiletPCsList) {
        t->isOpenToilet = 2;
        t->openControlToilet();
    }
    for (const auto& w : level->state().waitPointPCsList) {
        w->isOpened = 2;
        w->openControlWaitPoint();
    }
    level->set_waitNextPerson();
    level->setUpState().isPlay = true;

    const size_t stalls = level->state().toiletPCsList.size();
    std::vector<bool> sent(stalls, false);
    size_t dispatched = 0;
    for (int step = 0; step < 4000 && level->state().currentPersonCount_FinishedToilet < int32_t(stalls);
         ++step) {
        world.advance(0.1);
        for (const auto& w : level->state().waitPointPCsList) {
            if (!w->isReadyClick || !w->connectedPersonPC)
                continue;
            for (size_t i = 0; i < stalls; ++i) {
                ToiletPC& t = *level->state().toiletPCsList[i];
                if (sent[i] || t.isFull)
                    continue;
                level->clickedWaitPoint(*w, 0);
                if (level->state().selectedWaitPointPC.get() != w.get())
                    break; // an ad customer: not selectable by a plain tap
                level->clickedToilet(t, 0);
                if (!w->isReadyClick) {
                    sent[i] = true;
                    ++dispatched;
                    break;
                }
            }
            level->unSelectWaitPoint();
        }
    }
    EXPECT_EQ(dispatched, stalls);
    EXPECT_EQ(level->state().currentPersonCount_FinishedToilet, int32_t(stalls));
    // Long enough for the last one to walk out.
    world.advance(20.0);
    for (const auto& p : level->state().allPerson) {
        if (p) {
            EXPECT_NE(p->state().personMode, EnumPersonMode::FinishToiletWalking)
                << p->node().position().x << ", " << p->node().position().z;
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Grounds, ServeEveryStall, testing::Range(1, 7));

} // namespace
} // namespace sk
