// A customer never outlives what it calls into: destroying the level (or the level going while a
// customer elsewhere still walks) leaves no call into it, no stray bubble and nothing for ASan to find.
#include "CustomerFixture.h"

#include "engine/core/ScopedLogCapture.h"

#include <gtest/gtest.h>

#include <vector>

namespace sk {
namespace {

using test::CustomerWorld;
using Mode = EnumPersonMode;

TEST(PersonLifetime, DestroyingTheLevelWithCustomersInEveryStage) {
    CustomerWorld w;
    ScopedLogCapture log;
    // One walking to the spot, one waiting on the other spot, one sitting in the stall.
    PersonPC& walking = w.makePerson();
    PersonPC& waiting = w.makePerson();
    waiting.walkStartPoint(w.otherSpot, 0);
    w.world.advance(3.5);
    walking.walkStartPoint(w.spot, 0);
    PersonPC& sitting = w.makePerson();
    sitting.node().setActive(true);
    sitting.node().setPosition(Vec3(0, 0, -3));
    sitting.walkToToilet({Vec3(0, 0, -1.2f), Vec3(0, 0, 0.25f)}, *w.stall,
                         {Vec3(3, 0, -8), Vec3(0, 0, -1.2f)});
    w.runUntil([&] { return sitting.state().personMode == Mode::ToiletSit; }, 10);
    ASSERT_EQ(sitting.state().personMode, Mode::ToiletSit);
    ASSERT_EQ(waiting.state().personMode, Mode::WaitingToStart);
    ASSERT_TRUE(waiting.state().isWaitingAnimation);
    // A coin was never paid: the use timer has 30 s to go.
    std::vector<Ref<SceneNode>> bubbles{walking.state().bubble, waiting.state().bubble,
                                        sitting.state().bubble};
    const Ref<PersonPC> refs[] = {walking, waiting, sitting};

    w.world.destroy(w.level->node());
    w.control->currentLevel = {};
    // Past every timer the customers had running: patience, use time, fade, walks.
    w.world.advance(40);
    for (const auto& r : refs)
        EXPECT_FALSE(r);
    for (const auto& b : bubbles)
        EXPECT_FALSE(b) << "a bubble outlived its customer";
    EXPECT_FALSE(log.contains("walk exit  count:"));
    EXPECT_FALSE(log.contains("ne kadar"));
}

TEST(PersonLifetime, CustomerWhoseLevelIsGoneCallsNothing) {
    // Customers kept elsewhere than under the level: every step that reaches the level must find it gone.
    CustomerWorld w;
    ScopedLogCapture log;
    SceneNode& elsewhere = w.world.createNode("Elsewhere");
    PersonPC& waiting = w.makePerson(test::makeRecord(EnumGenericPersonProperties::Normal, 55), &elsewhere);
    waiting.walkStartPoint(w.spot, 0);
    w.runUntil([&] { return w.spot->isReadyClick; }, 10);
    PersonPC& served = w.makePerson(test::makeRecord(EnumGenericPersonProperties::Normal, 55), &elsewhere);
    served.node().setActive(true);
    served.node().setPosition(Vec3(0, 0, -3));
    served.walkToToilet({Vec3(0, 0, -1.2f), Vec3(0, 0, 0.25f)}, *w.stall,
                        {Vec3(3, 0, -8), Vec3(0, 0, -1.2f)});
    w.runUntil([&] { return served.state().personMode == Mode::ToiletSit; }, 10);
    // The served customer now sits under the stall, so it goes with the level; the waiting one stays.
    const Ref<PersonPC> servedRef(served);

    w.world.destroy(w.level->node());
    w.control->currentLevel = {};
    w.world.advance(0.1);
    ASSERT_TRUE(Ref<PersonPC>(waiting));
    EXPECT_FALSE(waiting.state().level);
    EXPECT_FALSE(waiting.state().connectedWaitPointPC);

    // Patience runs out with no spot and no level; the level-end step and the bubble still work.
    w.world.advance(20);
    EXPECT_EQ(waiting.state().personMode, Mode::FinishWalking);
    waiting.walkStartPoint(nullptr, 6);
    waiting.showBubble();
    waiting.walk_ToiletToExit();
    w.world.advance(5);
    EXPECT_FALSE(servedRef);
    waiting.destroyPerson();
    w.world.destroy(waiting.node());
    w.world.advance(0.1);
}

} // namespace
} // namespace sk
