// Customer behaviour on a small live scene: set-up, walks, patience, the stall visit and the ways out.
#include "CustomerFixture.h"

#include "customers/PersonTypePC.h"
#include "engine/core/ScopedLogCapture.h"
#include "engine/scene/Animator.h"
#include "engine/scene/MeshRenderer.h"
#include "engine/scene/ParticleEffect.h"
#include "engine/ui/UIImage.h"
#include "presentation/KVCircle3D.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <set>
#include <string>
#include <vector>

namespace sk {
namespace {

using test::CustomerWorld;
using Mode = EnumPersonMode;

// The template carries all looks at once, and a customer made from it keeps one of them active.
// What is checked here is what the later steps rely on: the two animator flags, the tint material
// and the volume that reports to the customer.
TEST(CustomerTemplate, FiveLooksWithAnimatorTintedMeshAndVolume) {
    CustomerWorld w;
    const PersonPC& sample = *w.control->samplerPerson;
    ASSERT_EQ(sample.state().personTypePCs.size(), 5u);
    std::set<std::string> partSets;
    std::set<std::vector<float>> builds;
    for (const auto& ref : sample.state().personTypePCs) {
        const PersonTypePC& variant = *ref;
        SCOPED_TRACE(variant.node().name());
        EXPECT_EQ(variant.person.get(), &sample);
        auto* animator = variant.node().getComponent<Animator>();
        ASSERT_NE(animator, nullptr);
        EXPECT_TRUE(animator->has("isWalk"));
        EXPECT_TRUE(animator->has("isSit"));
        // The mesh node carries the same name as the look it belongs to; PersonSetup relies on
        // that too when it compares the renderer's node with the avatar.
        SceneNode* mesh = variant.node().find(variant.node().name());
        ASSERT_NE(mesh, nullptr);
        auto* renderer = mesh->getComponent<MeshRenderer>();
        ASSERT_NE(renderer, nullptr);
        // Material 0 gives the look its colour and material 1 is the tint that the stall visit
        // fades, so both must be there before they are indexed.
        ASSERT_GE(renderer->materials.size(), 2u);
        // The tint is invisible until the customer sits.
        EXPECT_EQ(renderer->materials[1]->color.a, 0);
        std::string parts;
        for (size_t i = 0; i < mesh->childCount(); ++i)
            parts += mesh->child(i)->name() + ",";
        // The key joins the names of the mesh's children with the red of material 0, so two looks
        // with the same parts still count as different when their colour differs.
        partSets.insert(parts + std::to_string(renderer->materials[0]->color.r));
        const Vec3 s = mesh->localScale();
        builds.insert({s.x, s.y});
    }
    // Every look differs in its parts or colour, and there are several builds.
    EXPECT_EQ(partSets.size(), 5u);
    // Builds are told apart by the mesh's x and y scale. Four out of five is enough, so two looks
    // may share one.
    EXPECT_GE(builds.size(), 4u);
    for (const char* name : {"oncuObje", "emptyNode", "emptyObject", "bubblePoint"})
        EXPECT_NE(sample.node().find(name), nullptr) << name;
    // The volume must be a moving body of kind Person whose receiver is the customer itself, so
    // that a catch on it leads back to this component.
    auto* volume = sample.node().getComponentInChildren<BoxVolume>(true);
    ASSERT_NE(volume, nullptr);
    EXPECT_TRUE(volume->movingBody);
    auto* role = volume->node().getComponent<KVCatch>();
    ASSERT_NE(role, nullptr);
    EXPECT_EQ(role->catchType, EnumCatchType::Person);
    EXPECT_EQ(role->catchReceiver.get(), &sample);
}

TEST(PersonSetup, FirstSettingChoosesOneLookAndMakesAHiddenBubble) {
    // The fixed seed makes the draws repeatable. With even picks, 30 customers miss one of the
    // five looks in about 0.6 % of seeds, so a new seed or a change in the order of random calls
    // can, rarely, upset the last check.
    CustomerWorld w(3);
    std::set<int32_t> indexes;
    for (int i = 0; i < 30; ++i) {
        PersonPC& p = w.makePerson();
        EXPECT_FALSE(p.node().activeSelf());
        EXPECT_EQ(p.state().personMode, Mode::Blank);
        ASSERT_GE(p.state().personTypeIndex, 0);
        ASSERT_LT(p.state().personTypeIndex, 5);
        indexes.insert(p.state().personTypeIndex);
        // Adds up the active flags: exactly one look may be on, and the lines below check that it
        // is the one the index names.
        int shown = 0;
        for (const auto& v : p.state().personTypePCs)
            shown += v->node().activeSelf();
        EXPECT_EQ(shown, 1);
        EXPECT_EQ(p.state().currentPersonTypePC.get(),
                  p.state().personTypePCs[size_t(p.state().personTypeIndex)].get());
        EXPECT_EQ(p.state().avatar.get(), &p.state().currentPersonTypePC->node());
        EXPECT_EQ(p.state().animator.get(), p.state().avatar->getComponent<Animator>());
        ASSERT_TRUE(p.state().skinnedMeshRenderer);
        EXPECT_EQ(p.state().skinnedMeshRenderer->node().name(), p.state().avatar->name());
        // The bubble's anchor must hang under the chosen look, so the bubble follows the avatar
        // that is seen.
        EXPECT_EQ(p.state().bubblePoint->parent(), p.state().avatar.get());
        ASSERT_TRUE(p.state().bubble);
        EXPECT_EQ(p.state().bubble->parent(), w.panel->parentBuble.get());
        EXPECT_FALSE(p.state().bubble->activeSelf());
        EXPECT_FALSE(p.state().isAdsOpen);
        EXPECT_FALSE(p.state().isStop);
    }
    EXPECT_EQ(indexes.size(), 5u);
}

// The walk lasts the square root of the summed distances from the start to every way point, after a
// 0.1 s delay; the body ends on the last point.
TEST(PersonWalk, DurationFollowsTheSquareRootRule) {
    struct Case {
        const char* name;
        std::vector<Vec3> points; // from a customer standing at the origin
    };
    // In "three points" the distances from the start are 3, 5 and 8, so the walk takes 0.1 +
    // sqrt(16) = 4.1 s. Adding the legs from point to point would give 3 + 4 + 5 = 12 and 3.56 s,
    // which the check would refuse. A start point in the list adds 0, so the first two cases both
    // last about 3.26 s.
    const std::vector<Case> cases = {
        {"one point 10 away", {Vec3(0, 0, 10)}},
        {"start point and a point 10 away", {Vec3(0), Vec3(0, 0, 10)}},
        {"three points", {Vec3(3, 0, 0), Vec3(3, 0, 4), Vec3(0, 0, 8)}},
        {"far", {Vec3(0, 0, 30), Vec3(40, 0, 30)}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        CustomerWorld w;
        // Well away from the spots and the stall, so no arrival volume can cut the walk short.
        const Vec3 origin(30, 0, 30);
        PersonPC& p = w.freePerson(origin);
        std::vector<Vec3> points;
        float sum = 0;
        for (const Vec3& q : c.points) {
            sum += glm::length(q);
            points.push_back(origin + q);
        }
        const double expected = 0.1 + std::sqrt(sum);
        p.walked(points, true);
        EXPECT_TRUE(p.state().animator->getBool("isWalk"));
        EXPECT_FALSE(p.state().animator->getBool("isSit"));
        // The animator's speed is the same in all cases, though the walks differ in length and
        // pace; the value is the square root of 5.
        EXPECT_NEAR(p.state().animator->speed, 2.236068f, 1e-5f);
        const Vec3 goal = points.back();
        const double took = w.runUntil([&] { return glm::length(p.node().position() - goal) < 1e-3f; }, 60);
        // runUntil steps in frames of 1/60 s and sees the end only after a frame, hence a
        // tolerance of two frames.
        EXPECT_NEAR(took, expected, 2.0 / 60);
        // Nothing happens at the end of a walk: the customer stays where it is.
        w.world.advance(1);
        EXPECT_LT(glm::length(p.node().position() - goal), 1e-3f);
    }
}

TEST(PersonWalk, LookTargetLeadsAndTheAvatarTurnsAboutYOnly) {
    CustomerWorld w;
    const Vec3 origin(30, 0, 30);
    PersonPC& p = w.freePerson(origin);
    p.walked({origin, origin + Vec3(10, 0, 0)}, false);
    for (double t : {0.5, 1.5, 3.0}) {
        SCOPED_TRACE(t);
        // The fixture has already run 0.05 s when the walk starts, so adding it makes t count from
        // the start of the walk. The times build on each other: the second pass advances 1 s, from
        // 0.5 to 1.5.
        w.world.advance(t - w.world.time().time + 0.05);
        // The avatar faces the look target about the vertical axis only.
        const Vec3 at = p.state().avatar->position(), target = p.state().oncuObje->position();
        // The height difference is left out of the wanted direction; with it the avatar would tilt
        // towards the target instead of only turning.
        const Vec3 want = glm::normalize(Vec3(target.x - at.x, 0, target.z - at.z));
        const Vec3 f = p.state().avatar->forward();
        EXPECT_NEAR(f.y, 0, 1e-4f);
        EXPECT_GT(glm::dot(f, want), 0.999f);
    }
    // The look target walks with no delay: at the start it is already under way while the body waits.
    PersonPC& q = w.freePerson(Vec3(50, 0, 30));
    q.walked({Vec3(50, 0, 30), Vec3(50, 0, 40)}, true);
    // 0.08 s lies inside the body's 0.1 s delay, so only the look target may have moved.
    w.world.advance(0.08);
    EXPECT_GT(q.state().oncuObje->position().z, 30.05f);
    EXPECT_NEAR(q.node().position().z, 30, 1e-4f);
}

// Step 0 puts the customer 10 units before the spot, at z -16 for a spot at -6, takes the spot and
// starts the walk. Arrival then switches on the countdowns and is counted once by the level.
TEST(PersonWaiting, SendToSpotStopAndCountDown) {
    CustomerWorld w;
    PersonPC& p = w.makePerson();
    p.walkStartPoint(w.spot, 0);
    EXPECT_TRUE(p.node().activeSelf());
    EXPECT_EQ(p.state().personMode, Mode::WaitingToStart);
    EXPECT_TRUE(w.spot->isFull);
    EXPECT_EQ(p.state().connectedWaitPointPC.get(), w.spot);
    EXPECT_NEAR(p.node().position().z, CustomerWorld::spotPoint.z - 10, 1e-4f);
    EXPECT_TRUE(p.state().bubble->activeSelf());
    EXPECT_TRUE(p.state().isBubble);

    // Arrival is noticed by the spot's volume, before the walk's end (3.26 s).
    const double arrived = w.runUntil([&] { return w.spot->isReadyClick; }, 10);
    EXPECT_LT(arrived, 3.3);
    EXPECT_EQ(w.spot->connectedPersonPC.get(), &p);
    EXPECT_TRUE(p.state().isWaitingAnimation);
    EXPECT_EQ(w.level->state().currentPersonCount_Total, 1);
    // The volume catches the customer before it reaches the point, so it needs a moment to settle
    // there; then the walk flag is off and the body leans 15 degrees.
    w.world.advance(0.6);
    const Vec3 at = p.node().position();
    EXPECT_NEAR(at.x, CustomerWorld::spotPoint.x, 1e-3f);
    EXPECT_NEAR(at.z, CustomerWorld::spotPoint.z, 1e-3f);
    EXPECT_FALSE(p.state().animator->getBool("isWalk"));
    EXPECT_NEAR(p.node().eulerAngles().x, 15, 0.1f);
}

TEST(PersonWaiting, IndicatorAtFiveGiveUpAtFifteen) {
    CustomerWorld w;
    PersonPC& p = w.arrivedPerson();
    // arrivedPerson returns in the frame of arrival, so this time counts from the start of the
    // countdowns.
    const double indicator = w.runUntil([&] { return w.spot->isPercentAnimation; }, 20);
    EXPECT_NEAR(indicator, 5.0, 0.05);
    // Fired once: the countdown to it is now far beyond the give-up time.
    EXPECT_GT(p.state().waiting_waitPoint1, 140);
    const double gaveUp = w.runUntil([&] { return p.state().personMode == Mode::FinishWalking; }, 20);
    // The second wait starts at the indicator, so the two are added: about 5 s and 10 s make the
    // 15 s of patience. Each may be a frame late, which the tolerance covers.
    EXPECT_NEAR(indicator + gaveUp, 15.0, 0.05);
    EXPECT_FALSE(p.state().isWaitingAnimation);
    // Giving up also hands the spot back: without these resets the next customer would find it
    // taken or its indicator still running.
    EXPECT_FALSE(w.spot->isFull);
    EXPECT_FALSE(w.spot->isReadyClick);
    EXPECT_FALSE(w.spot->connectedPersonPC);
    EXPECT_FALSE(w.spot->isPercentAnimation);
}

TEST(PersonWaiting, IsStopFreezesTheCountdowns) {
    CustomerWorld w;
    PersonPC& p = w.arrivedPerson();
    // 3 s of the 5 and 15 are used up here, which leaves 2 and 12: the values expected after the
    // pause.
    w.world.advance(3);
    p.setUpState().isStop = true;
    const float w1 = p.state().waiting_waitPoint1, w2 = p.state().waiting_waitPoint2;
    // Longer than both countdowns, so one that kept running would show the indicator or make the
    // customer give up.
    w.world.advance(20);
    EXPECT_EQ(p.state().waiting_waitPoint1, w1);
    EXPECT_EQ(p.state().waiting_waitPoint2, w2);
    EXPECT_EQ(p.state().personMode, Mode::WaitingToStart);
    EXPECT_FALSE(w.spot->isPercentAnimation);
    p.setUpState().isStop = false;
    const double indicator = w.runUntil([&] { return w.spot->isPercentAnimation; }, 20);
    EXPECT_NEAR(indicator, 2.0, 0.05);
    const double gaveUp = w.runUntil([&] { return p.state().personMode == Mode::FinishWalking; }, 20);
    EXPECT_NEAR(indicator + gaveUp, 12.0, 0.05);
}

TEST(PersonWaiting, GivingUpClearsOnlyItsOwnSelection) {
    for (bool ownSelected : {true, false}) {
        SCOPED_TRACE(ownSelected ? "own spot selected" : "other spot selected");
        CustomerWorld w;
        PersonPC& p = w.arrivedPerson();
        // With the other spot selected, the player's choice has nothing to do with this customer,
        // so its leaving must not touch it.
        WaitPointPC* selected = ownSelected ? w.spot : w.otherSpot;
        w.level->setUpState().selectedWaitPointPC = *selected;
        // makeSpot builds no marker, so the test adds one; whether it is still active tells if the
        // spot was deselected.
        selected->okTrf = w.world.createNode("okMarker", &selected->node());
        selected->okTrf->setActive(true);
        w.runUntil([&] { return p.state().personMode == Mode::FinishWalking; }, 20);
        if (ownSelected) {
            EXPECT_FALSE(w.level->state().selectedWaitPointPC);
            EXPECT_FALSE(selected->okTrf->activeSelf()); // unSelect ran
        } else {
            EXPECT_EQ(w.level->state().selectedWaitPointPC.get(), selected);
            EXPECT_TRUE(selected->okTrf->activeSelf());
        }
    }
}

TEST(PersonWaiting, UnservedWalksTenBackWithANegativeSmiley) {
    CustomerWorld w;
    PersonPC& p = w.arrivedPerson();
    w.runUntil([&] { return p.state().personMode == Mode::FinishWalking; }, 20);
    const Vec3 from = p.node().position();
    // Ten units take about 3.3 s by the square root rule, so after 5 s the customer stands at its
    // goal.
    w.world.advance(5);
    EXPECT_NEAR(p.node().position().z, from.z - 10, 1e-3f);
    EXPECT_NEAR(p.node().position().x, from.x, 1e-3f);
    const SpritePtr face = p.state().bubble->find("Smile/Smile")->getComponent<UIImage>()->sprite;
    const auto& negatives = w.panel->smileNegativeSprites;
    EXPECT_NE(std::find(negatives.begin(), negatives.end(), face), negatives.end());
}

TEST(PersonWaiting, LevelEndWalksToTheExitLineWithAPositiveSmiley) {
    CustomerWorld w;
    PersonPC& p = w.arrivedPerson();
    w.world.advance(2);
    // The running animation is stopped first, as otherwise it could still move the customer
    // against the new walk. Step 6 needs no spot, hence the null.
    p.stopAnimation();
    p.walkStartPoint(nullptr, 6);
    EXPECT_EQ(p.state().personMode, Mode::FinishWalking);
    const Vec3 from = p.node().position();
    w.world.advance(6);
    EXPECT_NEAR(p.node().position().z, CustomerWorld::exitZ, 1e-3f);
    // Only z goes to the exit line; x is kept, so customers leave straight ahead instead of
    // gathering at one point.
    EXPECT_NEAR(p.node().position().x, from.x, 1e-3f);
    const SpritePtr face = p.state().bubble->find("Smile/Smile")->getComponent<UIImage>()->sprite;
    const auto& positives = w.panel->smilePositiveSprites;
    EXPECT_NE(std::find(positives.begin(), positives.end(), face), positives.end());
    // Its patience, which had 13 s to go, no longer counts: it does not give up on the way out.
    EXPECT_FALSE(p.state().isWaitingAnimation);
    // Together with the 6 s above this is 21 s, well past the 13 s that were left. Giving up would
    // send the customer 10 back and swap the face for a negative one, and both are checked.
    w.world.advance(15);
    EXPECT_NEAR(p.node().position().z, CustomerWorld::exitZ, 1e-3f);
    EXPECT_EQ(p.state().bubble->find("Smile/Smile")->getComponent<UIImage>()->sprite, face);
}

TEST(PersonWaiting, StepsThatChangeNothing) {
    CustomerWorld w;
    PersonPC& p = w.makePerson();
    p.walkStartPoint(w.spot, 0);
    // One second into a walk of about 3.26 s: under way, but not yet at the spot's volume.
    w.world.advance(1);
    const Vec3 at = p.node().position();
    // Only WaitingToStart stops a customer; steps 4 and 7 do nothing.
    for (Mode m :
         {Mode::Blank, Mode::WalkingToStart, Mode::WalkingToToilet, Mode::ToiletSit, Mode::FinishWalking})
        p.stopPerson(m);
    p.walkStartPoint(w.spot, 4);
    p.walkStartPoint(w.spot, 7);
    p.walkStartPoint(w.spot, -1);
    // An arrival would have set both of these flags, so they show that none of the calls was taken
    // for one.
    EXPECT_FALSE(w.spot->isReadyClick);
    EXPECT_FALSE(p.state().isWaitingAnimation);
    EXPECT_EQ(p.state().personMode, Mode::WaitingToStart);
    w.world.advance(0.2);
    EXPECT_GT(p.node().position().z, at.z); // still walking
}

// The way in to the fixture's stall at the origin (door on -z), and a way out whose exit end is at +x.
std::vector<Vec3> wayIn() {
    // First the point at the door, then one a little past the stall's centre, where the customer
    // ends up.
    return {Vec3(0, 0, -1.2f), Vec3(0, 0, 0.25f)};
}

TEST(PersonStall, UseTimingRingPayAndCredit) {
    CustomerWorld w;
    ScopedLogCapture log;
    PersonPC& p = w.arrivedPerson(test::makeRecord(EnumGenericPersonProperties::Normal, 57));
    // Waiting is switched off by hand, because the test sends the customer to the stall itself;
    // the 15 s of patience must play no part in a 30 s visit.
    p.setUpState().isWaitingAnimation = false;
    // The last argument is the way out, with the exit end first and the door last. It is kept
    // until the visit is over.
    p.walkToToilet(wayIn(), *w.stall, {Vec3(3, 0, -8), Vec3(0, 0, -1.2f)});
    EXPECT_EQ(p.state().personMode, Mode::WalkingToToilet);
    w.runUntil([&] { return p.state().personMode == Mode::ToiletSit; }, 10);
    // runUntil returns quietly when its limit is reached, so the mode has to be checked before the
    // times below mean anything.
    ASSERT_EQ(p.state().personMode, Mode::ToiletSit);
    EXPECT_EQ(p.state().connectedToilet.get(), w.stall);
    // The customer now hangs under the stall, so whatever moves or destroys the stall takes it
    // along.
    EXPECT_EQ(p.node().parent(), &w.stall->node());
    const double sat = w.world.time().time;
    auto since = [&] { return w.world.time().time - sat; };

    // The stall's ring starts 1.5 s after the customer arrives, for the use time less 2 s.
    auto* ring = w.stall->circle3D.get();
    ASSERT_NE(ring, nullptr);
    const double ringAt = w.runUntil([&] { return ring->isPlay; }, 5);
    EXPECT_NEAR(ringAt, 1.5, 0.05);
    // 30 s of use less 2 s. Started at 1.5 s, the ring is full at 29.5 s, just before the customer
    // gets up.
    EXPECT_NEAR(ring->totalTime, 28, 1e-4f);
    w.world.advance(1);
    EXPECT_TRUE(p.state().animator->getBool("isSit"));
    EXPECT_FALSE(p.state().animator->getBool("isWalk"));
    EXPECT_NEAR(p.node().eulerAngles().y, 180, 0.5f);

    // The use timer ends at 30 s: the stall is freed and the pay goes out as a coin.
    const int32_t before = w.level->state().moneyTotal;
    w.runUntil([&] { return p.state().personMode == Mode::FinishToiletWalking; }, 40);
    EXPECT_NEAR(since(), 30, 0.05);
    EXPECT_FALSE(w.stall->isFull);
    EXPECT_EQ(w.level->state().currentPersonCount_FinishedToilet, 1);
    // The count is the number of points in the way out given above.
    EXPECT_TRUE(log.contains("walk exit  count: 2"));
    EXPECT_TRUE(log.contains("ne kadar sürecek33 :2.3"));
    EXPECT_EQ(w.level->state().moneyTotal, before);
    // Credited when the coin lands, 0.8 s later, exactly once.
    const double credited = w.runUntil([&] { return w.level->state().moneyTotal != before; }, 3);
    EXPECT_NEAR(credited, 0.8, 0.05);
    EXPECT_EQ(w.level->state().moneyTotal, before + 57);
    // Long enough for a second coin or a second count of the finished visit to show up.
    w.world.advance(10);
    EXPECT_EQ(w.level->state().moneyTotal, before + 57);
    EXPECT_EQ(w.level->state().currentPersonCount_FinishedToilet, 1);
}

TEST(PersonStall, WayOutIsTheWayInReversedOneUnitAside) {
    struct Case {
        const char* name;
        std::vector<Vec3> exit; // exit end first, the stall's door last
        float shift;
    };
    // Away from the fixture's stall, so no volume of it is met on the way.
    const Vec3 o(30, 0, 0);
    // The side depends on where the exit end lies compared with the door point: in the first case
    // 33 is greater than 30, so the walk ends at x 34. An equal x is treated like a smaller one,
    // and the third case ends at 29.
    const std::vector<Case> cases = {
        {"exit end at greater x", {o + Vec3(3, 0, -8), o + Vec3(1, 0, -3), o + Vec3(0, 0, -1.2f)}, +1},
        {"exit end at smaller x", {o + Vec3(-3, 0, -8), o + Vec3(0, 0, -1.2f)}, -1},
        {"same x", {o + Vec3(0, 0, -8), o + Vec3(0, 0, -1.2f)}, -1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        CustomerWorld w;
        PersonPC& p = w.freePerson(c.exit.back());
        // The stall and the way out are set directly, as a visit would leave them, so the way out
        // can be tested without the 30 s of use.
        p.setUpState().connectedToilet = *w.stall;
        p.setUpState().vectorsExit = c.exit;
        p.walk_ToiletToExit();
        EXPECT_EQ(p.state().personMode, Mode::FinishToiletWalking);
        w.world.advance(10);
        // The list is walked backwards, so its first point is where the customer ends, moved by
        // the shift.
        const Vec3 end = c.exit.front() + Vec3(c.shift, 0, 0);
        EXPECT_LT(glm::length(p.node().position() - end), 1e-3f);
    }
}

TEST(PersonStall, FadeTintsOnlyThisCustomerAndStartsTheParticles) {
    CustomerWorld w;
    // Made from the same template but never sent anywhere. If the two shared their materials, the
    // fade would tint this one as well.
    PersonPC& other = w.makePerson();
    PersonPC& p = w.arrivedPerson();
    p.walkToToilet(wayIn(), *w.stall, {Vec3(3, 0, -8), Vec3(0, 0, -1.2f)});
    w.runUntil([&] { return p.state().personMode == Mode::ToiletSit; }, 10);
    SceneNode* gas = w.stall->gasAnimation.get();
    ASSERT_NE(gas, nullptr);
    auto tint = [](PersonPC& person) { return person.state().skinnedMeshRenderer->materials[1]->color.a; };
    // First half (14.5 s after the 0.4 s move): nothing yet.
    w.world.advance(0.4 + 14.3);
    EXPECT_EQ(tint(p), 0);
    EXPECT_FALSE(gas->activeSelf() && gas->getComponentInChildren<ParticleEffect>()->isPlaying());
    // Now at 15.2 s, 0.3 s into the second half. The alpha has dropped from 0.5 by only about
    // 0.01, which the 0.03 tolerance below allows.
    w.world.advance(0.5);
    EXPECT_TRUE(gas->activeSelf());
    ParticleEffect* effect = gas->getComponent<ParticleEffect>();
    // The effect may sit on the node itself or on a child of it; both are accepted.
    if (!effect)
        effect = gas->getComponentInChildren<ParticleEffect>();
    ASSERT_NE(effect, nullptr);
    EXPECT_GE(effect->playCount(), 1);
    const Rgba c = p.state().skinnedMeshRenderer->materials[1]->color;
    EXPECT_EQ(c.r, 1);
    EXPECT_EQ(c.g, 0);
    EXPECT_NEAR(c.a, 0.5f, 0.03f);
    // Fades towards 0 over the second half.
    w.world.advance(7.25);
    EXPECT_NEAR(tint(p), 0.25f, 0.03f);
    // At 29.95 s the fade, which ends at 29.4 s, is done, and the customer has not yet left, as
    // that comes at 30 s.
    w.world.advance(7.5);
    EXPECT_LT(tint(p), 0.02f);
    // The other customer's materials are untouched.
    EXPECT_EQ(other.state().skinnedMeshRenderer->materials[1]->color.a, 0);
}

} // namespace
} // namespace sk
