/*
 * Sets up a game scene whose first level is swapped for a chosen one with its listed stalls and
 * wait points opened, then plays it through the level's own click handlers. Both constructors
 * share one build, in a world of their own or at an offset in the caller's. Playing and counting
 * look the level up afresh through LevelControl and, without one, do nothing or give zero. Neither
 * advances the world; that is left to the caller.
 */
#include "bench/BusiestLevel.h"

#include "customers/PersonPC.h"
#include "engine/core/FileLogSink.h"
#include "engine/core/Log.h"
#include "engine/services/MemoryPrefStore.h"
#include "fixtures/ToiletPC.h"
#include "fixtures/WaitPointPC.h"
#include "flow/LevelControl.h"
#include "flow/LevelCreate.h"
#include "level/LevelPC.h"
#include "prefabs/GameScene.h"

#include <cstdlib>
#include <memory>

namespace sk {

// Seeded before the build, which already runs about 1.3 seconds of world time (1.0 + 1/60 + 0.3).
BusiestLevel::BusiestLevel(uint64_t seed) : ownWorld_(std::make_unique<World>()), world_(*ownWorld_) {
    world_.random().setSeed(seed);
    build(Vec3(0));
}

// The world is held by reference, so it must outlive this object; the build also advances whatever
// else it holds.
BusiestLevel::BusiestLevel(World& world, Vec3 offset) : world_(world) {
    build(offset);
}

void BusiestLevel::build(Vec3 offset) {
    // The game logs every customer's steps; console output would measure the terminal instead.
    Log::setConsole(false);
    // SK_BENCH_LOG=FILE keeps the game's log of the run: the same seed and play give the same lines, a
    // check that a change left the game as it was.
    if (const char* path = std::getenv("SK_BENCH_LOG"))
        Log::addSink(std::make_shared<FileLogSink>(path));
    world_.setViewportSize(Vec2(1080, 1920));
    services_.store = std::make_unique<MemoryPrefStore>();
    root_ = &buildGameScene(world_, services_);
    root_->setLocalPosition(offset);
    world_.advance(1.0);

    auto* control = root_->getComponent<LevelControl>();
    if (!control)
        return;
    if (LevelPC* first = control->currentLevel.get())
        world_.destroy(first->node());
    world_.advance(1.0 / 60.0);
    control->levelNumber = definition;
    root_->getComponent<LevelCreate>()->levelCerate1_Level();
    world_.advance(0.3);

    // Looked up again, since the earlier pointer was to the destroyed level.
    LevelPC* lv = level();
    if (!lv)
        return;
    for (const auto& stall : lv->state().toiletPCsList) {
        stall->isOpenToilet = 2;
        stall->openControlToilet();
    }
    for (const auto& spot : lv->state().waitPointPCsList) {
        spot->isOpened = 2;
        spot->openControlWaitPoint();
    }
    lv->set_waitNextPerson();
    lv->setUpState().isPlay = true;
}

LevelPC* BusiestLevel::level() const {
    auto* control = root_ ? root_->getComponent<LevelControl>() : nullptr;
    return control ? control->currentLevel.get() : nullptr;
}

void BusiestLevel::play() {
    LevelPC* lv = level();
    if (!lv)
        return;
    for (const auto& spot : lv->state().waitPointPCsList) {
        WaitPointPC* w = spot.get();
        if (!w || !w->isReadyClick || !w->connectedPersonPC)
            continue;
        // Stalls are tried in list order: while isReadyClick stays set the customer was not sent,
        // and the next stall gets a turn.
        for (const auto& stall : lv->state().toiletPCsList) {
            ToiletPC* t = stall.get();
            if (!t || t->isFull)
                continue;
            lv->clickedWaitPoint(*w, 0);
            if (lv->state().selectedWaitPointPC.get() != w)
                break; // an ad customer, which a plain tap does not select
            lv->clickedToilet(*t, 0);
            if (!w->isReadyClick)
                break; // sent
        }
        // Reached on every way out of the stall loop, so no selection carries over to the next
        // wait point.
        lv->unSelectWaitPoint();
    }
}

size_t BusiestLevel::customerCount() const {
    LevelPC* lv = level();
    if (!lv)
        return 0;
    size_t n = 0;
    // Handles no longer alive are skipped: five entries with two dead count as three.
    for (const auto& p : lv->state().allPerson)
        n += p.alive() ? 1 : 0;
    return n;
}

} // namespace sk
