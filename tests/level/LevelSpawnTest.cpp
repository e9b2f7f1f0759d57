// Spawning: the play clock, the spawn interval, the requirement mix, dispatch and the waiting cap,
// routes, removal at the exit and the level's end.

#include "LevelFixture.h"

#include "common/EnumDirection.h"
#include "common/EnumGenericPersonProperties.h"
#include "common/EnumPersonMode.h"
#include "common/EnumToiletType.h"
#include "common/KVCatch.h"
#include "customers/PersonTypePC.h"
#include "engine/physics/TriggerVolume.h"
#include "flow/BuiltInLevels.h"
#include "prefabs/LevelPrefab.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

namespace sk::test {
namespace {

using Kind = EnumGenericPersonProperties;

// Opens `stalls` stalls and `spots` spots (from the front) and closes the rest.
void setOpen(LevelFixture& f, int stalls, int spots) {
    for (int i = 0; i < 6; ++i)
        f.stall(i).isOpenToilet = i < stalls ? 2 : 0;
    for (int i = 0; i < 4; ++i)
        f.spot(i).isOpened = i < spots ? 2 : 0;
}

TEST(LevelSpawn, SpawnIntervalFollowsOpenElements) {
    struct Case {
        int stalls, spots;
        float min, max;
    };
    const Case cases[] = {{0, 0, 3, 10}, {1, 1, 2.6f, 8.888889f}, {6, 4, 1, 4.444445f}};
    for (const auto& c : cases) {
        LevelFixture f;
        f.setUp();
        setOpen(f, c.stalls, c.spots);
        f.level->set_waitNextPerson();
        EXPECT_NEAR(f.level->state().waitNextPerson_Min, c.min, 1e-5) << c.stalls + c.spots;
        EXPECT_NEAR(f.level->state().waitNextPerson_Max, c.max, 1e-5) << c.stalls + c.spots;
    }
}

TEST(LevelSpawn, SpecialRateAndItsCap) {
    EXPECT_FLOAT_EQ(LevelPC::specialRate(1, 2), 16.3f);
    EXPECT_FLOAT_EQ(LevelPC::specialRate(3, 2), 26.9f);
    EXPECT_FLOAT_EQ(LevelPC::specialRate(10, 0), 33.0f);
    EXPECT_FLOAT_EQ(LevelPC::specialRate(100, 10), 80.0f);
    EXPECT_FLOAT_EQ(LevelPC::specialRate(1000, 30), 80.0f);
}

// A refill of ten slots has exactly ceil(rate / 10) special ones whenever the menu has something to
// offer; before the first finished customer each spawn gets one plain customer.
TEST(LevelSpawn, RefillHasExactlyTheSpecialSlotsTheRateAsks) {
    struct Case {
        int finished, stalls, spots;
        size_t queued, special;
    };
    const Case cases[] = {
        {0, 1, 1, 1, 0},   // one Normal per spawn until someone has finished
        {1, 1, 1, 10, 2},  // rate 16.3; the menu has ToiletType (six side stalls)
        {3, 1, 1, 10, 3},  // rate 26.9
        {100, 6, 4, 10, 8} // rate capped at 80
    };
    for (const auto& c : cases) {
        for (uint64_t seed = 1; seed <= 8; ++seed) {
            LevelFixture f(seed);
            f.setUp();
            setOpen(f, c.stalls, c.spots);
            f.level->setUpState().currentPersonCount_FinishedToilet = c.finished;
            f.level->setUpState().nextEnumGenericPersonProperties.clear();
            f.level->createNextPersons();
            const auto& q = f.level->state().nextEnumGenericPersonProperties;
            EXPECT_EQ(q.size(), c.queued) << c.finished;
            const auto special =
                size_t(std::count_if(q.begin(), q.end(), [](Kind k) { return k != Kind::Normal; }));
            EXPECT_EQ(special, c.special) << "finished " << c.finished << " seed " << seed;
        }
    }
}

TEST(LevelSpawn, RefillKeepsTwoAndAddsTenOnlyAtSevenOrFewer) {
    LevelFixture f;
    f.setUp();
    f.level->setUpState().currentPersonCount_FinishedToilet = 1;
    auto& q = f.level->setUpState().nextEnumGenericPersonProperties;
    q.assign(8, Kind::Number);
    f.level->createNextPersons();
    EXPECT_EQ(q.size(), 8u);
    q.assign(7, Kind::Number);
    f.level->createNextPersons();
    ASSERT_EQ(q.size(), 12u);
    EXPECT_EQ(q[0], Kind::Number);
    EXPECT_EQ(q[1], Kind::Number);
}

TEST(LevelSpawn, EmptyMenuMakesEverySlotNormal) {
    LevelFixture f;
    f.setUp();
    // Only stalls 0 and 1 keep a side: fewer than five sided stalls, nothing typed open.
    for (int i = 2; i < 6; ++i)
        f.stall(i).direction = EnumDirection::Up;
    setOpen(f, 1, 1);
    f.stall(0).enumToiletType = EnumToiletType::Toilet0;
    f.level->setUpState().currentPersonCount_FinishedToilet = 1;
    f.level->setUpState().nextEnumGenericPersonProperties.clear();
    f.level->createNextPersons();
    for (Kind k : f.level->state().nextEnumGenericPersonProperties)
        EXPECT_EQ(k, Kind::Normal);
}

TEST(LevelSpawn, PlayClockSpawnsOnlyWhilePlaying) {
    LevelFixture f;
    f.setUp();
    f.world.advance(3);
    EXPECT_EQ(f.level->state().levelTotalTime, 0);
    EXPECT_TRUE(f.level->state().allPerson.empty());

    f.level->setUpState().isPlay = true;
    f.world.advance(0.9);
    EXPECT_TRUE(f.level->state().allPerson.empty());
    f.world.advance(0.2);
    ASSERT_EQ(f.level->state().allPerson.size(), 1u);
    EXPECT_NEAR(f.level->state().levelTotalTime, 1.1, 0.05);
    // The next spawn is drawn within the bounds.
    EXPECT_GE(f.level->state().waitNextPerson2, f.level->state().waitNextPerson_Min - 0.1f);
    EXPECT_LE(f.level->state().waitNextPerson2, f.level->state().waitNextPerson_Max);
    // The one open spot took the customer.
    EXPECT_TRUE(f.level->state().nextPersonPCList.empty());
    EXPECT_TRUE(f.spot(0).isFull);
    EXPECT_EQ(f.level->state().allPerson[0]->state().personMode, EnumPersonMode::WaitingToStart);
}

TEST(LevelSpawn, WaitingCustomersGoOldestFirstAndAreCapped) {
    LevelFixture f;
    f.setUp();
    f.spot(0).isFull = true; // every open spot taken
    for (int i = 0; i < 3; ++i)
        f.level->startPerson();
    ASSERT_EQ(f.level->state().nextPersonPCList.size(), 3u);
    const Ref<PersonPC> oldest = f.level->state().nextPersonPCList[0];
    const Ref<PersonPC> second = f.level->state().nextPersonPCList[1];

    f.spot(0).isFull = false;
    f.level->startPerson();
    EXPECT_EQ(oldest->state().connectedWaitPointPC.get(), &f.spot(0));
    EXPECT_EQ(oldest->state().personMode, EnumPersonMode::WaitingToStart);
    ASSERT_EQ(f.level->state().nextPersonPCList.size(), 3u);
    EXPECT_EQ(f.level->state().nextPersonPCList[0], second);

    // With the spot full again the list stops growing at the cap; nobody past it is made.
    for (int i = 0; i < 40; ++i)
        f.level->startPerson();
    EXPECT_EQ(f.level->state().nextPersonPCList.size(), LevelPC::maxWaitingPersons);
    EXPECT_EQ(f.level->state().allPerson.size(), LevelPC::maxWaitingPersons + 1);

    // A freed spot still gets the oldest waiting customer, and a new one takes the free place.
    const Ref<PersonPC> head = f.level->state().nextPersonPCList[0];
    f.spot(0).isFull = false;
    f.level->startPerson();
    EXPECT_EQ(head->state().connectedWaitPointPC.get(), &f.spot(0));
    EXPECT_EQ(f.level->state().nextPersonPCList.size(), LevelPC::maxWaitingPersons);
}

TEST(LevelSpawn, RoutesRunThroughTheRowsToTheStallAndOutToTheNearestExit) {
    LevelFixture f;
    f.setUp();
    struct Case {
        size_t spot, stall;
    };
    const Case cases[] = {{0, 0}, {3, 5}, {1, 4}};
    for (const auto& c : cases) {
        WaitPointPC& spot = f.spot(c.spot);
        ToiletPC& stall = f.stall(c.stall);
        const Vec3 start(1, 2, 3);
        std::vector<Vec3> in, out;
        f.level->buildRoutes(start, spot, stall, in, out);
        const Vec3 P = stall.pointFirst->position();
        const Vec3 Q = stall.pointEnd->position();
        const Vec3 E = spot.pointEnd->position();

        // start, E, S, the two row points (outer row last), (F.x, P.y, P.z), P, Q, Q
        ASSERT_EQ(in.size(), 9u);
        EXPECT_EQ(in[0], start);
        EXPECT_EQ(in[1], E);
        EXPECT_EQ(in[7], Q);
        EXPECT_EQ(in[8], Q);
        EXPECT_EQ(in[6], P);
        // One point per row, the outer row (z 4) next to the spot, the inner row (z 8) by the stall.
        EXPECT_FLOAT_EQ(in[3].z, 4);
        EXPECT_FLOAT_EQ(in[4].z, 8);
        // The row point nearest the stall's entry, then nearest that one.
        const float expectedX = std::round((P.x + 6) / 3) * 3 - 6;
        EXPECT_FLOAT_EQ(in[4].x, std::clamp(expectedX, -6.0f, 6.0f));
        const Vec3 S(in[3].x, E.y, E.z);
        EXPECT_EQ(in[2], S);
        EXPECT_EQ(in[5], Vec3(in[4].x, P.y, P.z));

        // The way out: nearest exit point to S, S, the chain, back to the door.
        ASSERT_EQ(out.size(), 6u);
        const Vec3 nearest =
            glm::distance(S, f.exitPoints[0]->position()) <= glm::distance(S, f.exitPoints[1]->position())
                ? f.exitPoints[0]->position()
                : f.exitPoints[1]->position();
        EXPECT_EQ(out[0], nearest);
        EXPECT_EQ(out[1], S);
        EXPECT_EQ(out[5], P);
    }
}

TEST(LevelSpawn, DispatchSendsTheSpotsCustomerAndFreesTheSpot) {
    LevelFixture f;
    f.setUp();
    f.level->setUpState().isPlay = true;
    f.world.advance(1.1);
    ASSERT_EQ(f.level->state().allPerson.size(), 1u);
    PersonPC& person = *f.level->state().allPerson[0];
    // The customer reaches the spot through its arrival volume.
    f.world.advance(4);
    ASSERT_EQ(f.spot(0).connectedPersonPC.get(), &person);
    ASSERT_TRUE(f.spot(0).isReadyClick);

    f.level->setUpState().selectedWaitPointPC = &f.spot(0);
    f.level->walkingPersonToToilet(f.spot(0), f.stall(0));
    EXPECT_EQ(person.state().personMode, EnumPersonMode::WalkingToToilet);
    EXPECT_FALSE(person.state().isWaitingAnimation);
    EXPECT_FALSE(f.level->state().selectedWaitPointPC);
    EXPECT_FALSE(f.spot(0).isFull);
    EXPECT_FALSE(f.spot(0).connectedPersonPC);
    ASSERT_FALSE(person.state().vectorsExit.empty());
    EXPECT_EQ(person.state().vectorsExit.back(), f.stall(0).pointFirst->position());
}

// Only a customer on its way out is removed at the exit volume.
TEST(LevelSpawn, ExitVolumeRemovesOnlyLeavingCustomers) {
    struct Case {
        EnumPersonMode mode;
        bool removed;
    };
    const Case cases[] = {{EnumPersonMode::FinishWalking, true},
                          {EnumPersonMode::FinishToiletWalking, true},
                          {EnumPersonMode::WalkingToToilet, false},
                          {EnumPersonMode::WaitingToStart, false}};
    for (const auto& c : cases) {
        LevelFixture f;
        f.setUp();
        f.level->startPerson();
        ASSERT_EQ(f.level->state().allPerson.size(), 1u);
        Ref<PersonPC> person = f.level->state().allPerson[0];
        person->setUpState().personMode = c.mode;
        auto* body = person->node().getComponentInChildren<TriggerVolume>(true);
        ASSERT_NE(body, nullptr);
        auto* exitCatch = f.exitVolume->getComponent<KVCatch>();
        f.level->onCatchEnter(*exitCatch, *body, EnumCatchType::DestroyPerson, EnumCatchType::Person);
        // A body that is not a customer changes nothing.
        f.level->onCatchEnter(*exitCatch, *body, EnumCatchType::DestroyPerson, EnumCatchType::Blank);
        f.world.advance(0.05);
        EXPECT_EQ(f.level->state().allPerson.empty(), c.removed) << int(c.mode);
        EXPECT_EQ(!person.alive(), c.removed) << int(c.mode);
    }
}

TEST(LevelSpawn, GameEndSendsCustomersOutUnpaidAndLeavesLeavingOnesAlone) {
    LevelFixture f;
    f.setUp();
    f.level->setUpState().isPlay = true;
    f.world.advance(1.1);
    f.level->setUpState().isPlay = false; // the test makes the rest of the customers itself
    ASSERT_EQ(f.level->state().allPerson.size(), 1u);
    Ref<PersonPC> sitting = f.level->state().allPerson[0];
    f.world.advance(4.5);
    ASSERT_TRUE(f.spot(0).isReadyClick);
    f.level->walkingPersonToToilet(f.spot(0), f.stall(0));
    sitting->sitToToilet(f.stall(0));
    ASSERT_EQ(sitting->state().personMode, EnumPersonMode::ToiletSit);

    f.level->startPerson(); // walks onto the freed spot
    f.level->startPerson(); // waits hidden
    f.level->startPerson();
    ASSERT_EQ(f.level->state().allPerson.size(), 4u);
    Ref<PersonPC> leaving = f.level->state().allPerson[3];
    leaving->setUpState().personMode = EnumPersonMode::FinishToiletWalking;
    leaving->walked({leaving->node().position(), leaving->node().position() + Vec3(0, 0, -5)}, true);
    const auto leavingWalk = leaving->state().kvSequence1;
    const float playTime = f.level->state().levelTotalTime;

    f.level->gameEnd();
    EXPECT_FALSE(f.level->state().isPlay);
    EXPECT_FALSE(f.finish->activeSelf());
    for (size_t i = 0; i < 3; ++i)
        EXPECT_EQ(f.level->state().allPerson[i]->state().personMode, EnumPersonMode::FinishWalking) << i;
    EXPECT_EQ(leaving->state().personMode, EnumPersonMode::FinishToiletWalking);
    EXPECT_EQ(leaving->state().kvSequence1, leavingWalk);
    EXPECT_TRUE(leavingWalk->isActive());
    for (auto& s : f.level->state().waitPointPCsList)
        EXPECT_FALSE(s->isPlay);
    for (auto& s : f.level->state().toiletPCsList)
        EXPECT_FALSE(s->isPlay);

    // The use timer is gone: the customer in the stall never finishes or pays; nobody new comes.
    f.world.advance(40);
    EXPECT_EQ(f.level->state().currentPersonCount_FinishedToilet, 0);
    EXPECT_LE(f.level->state().allPerson.size(), 4u);
    EXPECT_EQ(f.level->state().levelTotalTime, playTime);
}

// A customer still walking onto its spot when the level ends leaves as the others do: it turns and
// walks out, and the exit volume takes it, also when the level ends while it is still inside the
// volume it set out from (on the real templates the walk in starts there).
TEST(LevelSpawn, GameEndSendsACustomerWalkingOntoItsSpotOutThroughTheExit) {
    // From the first contact pass on (a level's end comes from a tap, after the frame's steps): inside
    // the volume, then past it on the way to the spot.
    for (const double walkedFor : {0.05, 0.3, 0.6, 1.5, 3.0}) {
        SCOPED_TRACE(walkedFor);
        LevelFixture f;
        // Only the real template's level in the world: the fixture's own exit volume would take the
        // customer on its way.
        f.world.destroy(*f.levelNode);
        const auto parsed = JsonLevelProperties::parse(BuiltInLevels::definition(1));
        ASSERT_TRUE(parsed.ok) << parsed.error;
        SceneNode& node =
            f.world.instantiate(LevelPrefab::builtIn(parsed.value.levelGameGroundNumber), f.root);
        LevelPC* level = node.getComponent<LevelPC>();
        ASSERT_NE(level, nullptr);
        f.lc->currentLevel = level;
        level->firstSetting(*f.mc, 1, parsed.value);
        level->startPerson();
        ASSERT_EQ(level->state().allPerson.size(), 1u);
        Ref<PersonPC> person = level->state().allPerson[0];
        ASSERT_EQ(person->state().personMode, EnumPersonMode::WaitingToStart);
        f.world.advance(walkedFor);
        ASSERT_TRUE(person.alive());
        ASSERT_EQ(person->state().personMode, EnumPersonMode::WaitingToStart) << "still walking in";

        level->gameEnd();
        f.world.advance(0.1);
        EXPECT_TRUE(person.alive()) << "walks out, not removed where it stands";
        if (person.alive()) {
            EXPECT_EQ(person->state().personMode, EnumPersonMode::FinishWalking);
        }
        f.world.advance(15);
        if (person.alive())
            ADD_FAILURE() << "still in the level at z " << person->node().position().z;
        EXPECT_TRUE(level->state().allPerson.empty());
    }
}

// A level destroyed mid-play (next level, or the game closing) leaves nothing that calls back into it:
// walking customers, the door timer of its end and a camera move still running.
TEST(LevelSpawn, DestroyedLevelIsNotCalledBack) {
    LevelFixture f;
    f.setUp();
    f.level->setUpState().isPlay = true;
    f.world.advance(1.1);
    f.spot(0).isFull = true;
    f.level->startPerson();
    f.level->setCameraIndexPosition(2, true);
    f.level->gameEnd();
    f.world.destroy(*f.levelNode);
    f.world.advance(5);
    EXPECT_FALSE(f.lc->currentLevel);
}

} // namespace
} // namespace sk::test

namespace sk::test {
namespace {

// Every node's activity and local placement, depth first, as a fresh copy of the template has them.
void collectShape(const SceneNode& n, std::vector<std::string>& out) {
    const Vec3 p = n.localPosition(), e = n.localEulerAngles(), s = n.localScale();
    out.push_back(n.name() + (n.activeSelf() ? " on " : " off ") + std::to_string(p.x + 3 * p.y + 7 * p.z) +
                  " " + std::to_string(e.x + 3 * e.y + 7 * e.z) + " " +
                  std::to_string(s.x + 3 * s.y + 7 * s.z));
    for (size_t i = 0; i < n.childCount(); ++i)
        collectShape(*n.child(i), out);
}

// A customer who leaves through the exit is kept and taken for the next arrival: to the rest of the
// game it is gone (its Ref reads null, it has a new id) and the one that comes back is a fresh copy.
TEST(LevelSpawn, ACustomerWhoLeftComesBackAsAFreshCopy) {
    LevelFixture f;
    f.setUp();
    f.level->startPerson();
    ASSERT_EQ(f.level->state().allPerson.size(), 1u);
    const Ref<PersonPC> gone = f.level->state().allPerson[0];
    PersonPC* person = gone.get();
    const ObjectId oldId = person->id();
    person->walkStartPoint(nullptr, 6);
    f.world.advance(0.5);
    auto* body = person->node().getComponentInChildren<TriggerVolume>(true);
    ASSERT_NE(body, nullptr);
    auto* exitCatch = f.exitVolume->getComponent<KVCatch>();
    f.level->onCatchEnter(*exitCatch, *body, EnumCatchType::DestroyPerson, EnumCatchType::Person);
    EXPECT_EQ(gone.get(), nullptr);
    EXPECT_TRUE(f.level->state().allPerson.empty());
    EXPECT_FALSE(person->node().activeInHierarchy());
    f.world.advance(0.05);

    f.level->createNextPerson(EnumGenericPersonProperties::Normal);
    ASSERT_FALSE(f.level->state().allPerson.empty());
    PersonPC* again = f.level->state().allPerson.back().get();
    ASSERT_EQ(again, person);
    EXPECT_GT(again->id(), oldId);
    EXPECT_EQ(again->state().personMode, EnumPersonMode::Blank);
    EXPECT_FALSE(again->state().isLook);
    EXPECT_EQ(again->node().parent(), f.levelNode);
    // The parts reach it under its new handle.
    auto* kvCatch = again->node().getComponentInChildren<KVCatch>(true);
    ASSERT_NE(kvCatch, nullptr);
    EXPECT_EQ(kvCatch->catchReceiver.get(), static_cast<KV_CatchReceiver*>(again));

    // The same shape as a fresh copy given the same look.
    SceneNode& fresh = f.world.instantiate(f.lc->samplerPerson->node(), f.levelNode);
    auto* copy = fresh.getComponent<PersonPC>();
    copy->firstSetting(*f.level, again->state().personProperties, f.level->state().time1,
                       f.level->state().time2);
    for (size_t i = 0; i < copy->state().personTypePCs.size(); ++i)
        copy->state().personTypePCs[i]->node().setActive(i == size_t(again->state().personTypeIndex));
    if (copy->state().bubblePoint && again->state().avatar)
        copy->state().bubblePoint->setParent(
            &copy->state().personTypePCs[size_t(again->state().personTypeIndex)]->node(), true);
    fresh.setPosition(again->node().position());
    std::vector<std::string> reused, made;
    collectShape(again->node(), reused);
    collectShape(fresh, made);
    EXPECT_EQ(reused, made);
}

} // namespace
} // namespace sk::test
