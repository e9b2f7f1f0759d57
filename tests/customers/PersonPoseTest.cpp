// The look's poses: the walk cycle is paced by the ground the customer covers, sitting bends the
// legs, the end reactions hop or slump, and none of it moves the customer's own node.

#include "customers/PersonTypePC.h"
#include "engine/scene/Animator.h"
#include "tests/customers/CustomerFixture.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <functional>

namespace sk::test {
namespace {

struct Look {
    PersonTypePC* type = nullptr;
    SceneNode* mesh = nullptr;
    SceneNode* legL = nullptr;
    SceneNode* legR = nullptr;
    Animator* animator = nullptr;
};

Look lookOf(PersonPC& p) {
    Look l;
    l.type = p.state().currentPersonTypePC.get();
    SceneNode& variant = l.type->node();
    l.mesh = variant.find(variant.name());
    l.legL = l.mesh ? l.mesh->find("LegL") : nullptr;
    l.legR = l.mesh ? l.mesh->find("LegR") : nullptr;
    l.animator = variant.getComponent<Animator>();
    return l;
}

// The leg's swing about x in degrees, signed (-180..180).
float swing(const SceneNode& leg) {
    float x = leg.localEulerAngles().x;
    return x > 180 ? x - 360 : x;
}

TEST(PersonPose, WalkingSwingsTheLegsOppositeOnlyWhileTheCustomerCoversGround) {
    CustomerWorld w;
    PersonPC& p = w.freePerson();
    Look l = lookOf(p);
    ASSERT_TRUE(l.mesh && l.legL && l.legR && l.animator);
    l.animator->setBool("isWalk", true);

    // Walking on the spot (no ground covered): the legs stay together.
    w.world.advance(0.5);
    EXPECT_NEAR(swing(*l.legL), 0, 1);

    // Moving along: the legs swing, one forward as the other goes back.
    float widest = 0;
    for (int i = 0; i < 60; ++i) {
        p.node().setPosition(p.node().position() + Vec3(0, 0, 2.0f / 60));
        w.world.advance(1.0 / 60);
        EXPECT_NEAR(swing(*l.legL), -swing(*l.legR), 0.01f);
        widest = std::max(widest, std::abs(swing(*l.legL)));
    }
    EXPECT_GT(widest, 15);
    EXPECT_LE(widest, 31);

    // A customer put somewhere far away in one frame has not taken a step; stopping eases the legs back.
    const Vec3 before = p.node().position();
    p.node().setPosition(before + Vec3(0, 0, 50));
    l.animator->setBool("isWalk", false);
    w.world.advance(1);
    EXPECT_NEAR(swing(*l.legL), 0, 1);
    EXPECT_EQ(p.node().position(), before + Vec3(0, 0, 50));
}

TEST(PersonPose, ThePacingFollowsTheGroundCoveredNotTheFrames) {
    // Twice the speed over the same ground gives the same stride: the legs end in the same place.
    float ends[2];
    for (int run = 0; run < 2; ++run) {
        CustomerWorld w;
        PersonPC& p = w.freePerson();
        Look l = lookOf(p);
        l.animator->setBool("isWalk", true);
        w.world.advance(1.0 / 60);
        const int frames = run == 0 ? 40 : 20;
        for (int i = 0; i < frames; ++i) {
            p.node().setPosition(p.node().position() + Vec3(0.8f / float(frames), 0, 0));
            w.world.advance(1.0 / 60);
        }
        ends[run] = swing(*l.legL) / 30;
    }
    // The swing eases in over time, so the two differ a little; a stride paced by the clock instead would
    // leave the legs on opposite sides.
    EXPECT_NEAR(ends[0], ends[1], 0.2f);
}

TEST(PersonPose, SittingBendsTheLegsForwardAndLowersTheBody) {
    CustomerWorld w;
    PersonPC& p = w.freePerson();
    Look l = lookOf(p);
    l.animator->setBool("isSit", true);
    w.world.advance(0.1);
    EXPECT_LT(swing(*l.legL), -60);
    EXPECT_LT(swing(*l.legR), -60);
    EXPECT_LT(l.mesh->localPosition().y, -0.2f);
    EXPECT_EQ(p.node().position(), Vec3(30, 0, 30));
}

TEST(PersonPose, AHappyEndHopsOnceAndAnUnhappyOneSlumps) {
    CustomerWorld w;
    PersonPC& p = w.freePerson();
    Look l = lookOf(p);
    w.world.advance(0.1);
    const Vec3 rest = l.mesh->localPosition();

    l.type->react(true);
    w.world.advance(PersonTypePC::hopSeconds / 2);
    EXPECT_GT(l.mesh->localPosition().y, rest.y + PersonTypePC::hopHeight * 0.8f);
    w.world.advance(PersonTypePC::hopSeconds);
    EXPECT_NEAR(l.mesh->localPosition().y, rest.y, 1e-4f);
    EXPECT_EQ(p.node().position(), Vec3(30, 0, 30));

    l.type->react(false);
    w.world.advance(1);
    float lean = l.mesh->localEulerAngles().x;
    EXPECT_GT(lean, 10);
    EXPECT_LT(lean, 30);
    EXPECT_LT(l.mesh->localPosition().y, rest.y);
    // Taken again from the pool, the look stands straight.
    l.type->resetPose();
    w.world.advance(0.1);
    lean = l.mesh->localEulerAngles().x;
    EXPECT_NEAR(lean > 180 ? lean - 360 : lean, 0, 1e-3f);
}

TEST(PersonPose, TheEndBubbleStartsTheReaction) {
    CustomerWorld w;
    PersonPC& served = w.freePerson();
    Look l = lookOf(served);
    w.world.advance(0.1);
    const float rest = l.mesh->localPosition().y;
    served.showBubbleEnd(true);
    w.world.advance(PersonTypePC::hopSeconds / 2);
    EXPECT_GT(l.mesh->localPosition().y, rest + 0.1f);
}

// A pose that stands is set once; a part something else turned since (a look set back to its
// template's) is turned back on the next frame.
TEST(PersonPose, AStandingPoseIsSetAgainWhenSomethingElseTurnedAPart) {
    CustomerWorld w;
    PersonPC& p = w.freePerson();
    Look l = lookOf(p);
    l.animator->setBool("isSit", true);
    w.world.advance(0.2);
    ASSERT_LT(swing(*l.legL), -60);
    const Quat seated = l.legL->localRotation();
    for (Quat other : {Quat(1, 0, 0, 0), quatFromEuler(Vec3(-81, 0, 0))}) {
        l.legL->setLocalRotation(other);
        w.world.advance(1.0 / 60);
        EXPECT_TRUE(sameBits(l.legL->localRotation(), seated))
            << "turned to " << other.x << " and left there";
    }
}

// The parts a look poses, as one list of numbers to compare bit for bit.
std::array<float, 35> poseOf(const Look& l) {
    std::array<float, 35> out{};
    size_t at = 0;
    const SceneNode* parts[5] = {l.mesh, l.mesh->find("ArmL"), l.mesh->find("ArmR"), l.mesh->find("LegL"),
                                 l.mesh->find("LegR")};
    for (const SceneNode* n : parts) {
        const Quat q = n->localRotation();
        const Vec3 p = n->localPosition();
        for (float v : {q.w, q.x, q.y, q.z, p.x, p.y, p.z})
            out[at++] = v;
    }
    return out;
}

// Where nobody draws the frames the pose waits; the first drawn frame gives the very pose every frame
// drawn would have, whatever the look went through meanwhile: a walk started, stopped, a seat, a hop.
TEST(PersonPose, NotDrawnThePoseWaitsAndTheNextDrawnFrameCatchesUp) {
    struct Moment {
        const char* what;
        std::function<void(PersonPC&, Look&)> step;
    };
    auto walkFor = [](int frames) {
        return [frames](PersonPC& p, Look& l) {
            l.animator->setBool("isWalk", true);
            for (int i = 0; i < frames; ++i) {
                p.node().setPosition(p.node().position() + Vec3(0, 0, 2.0f / 60));
                p.world().advance(1.0 / 60);
            }
        };
    };
    const Moment moments[] = {
        {"mid-stride", walkFor(23)},
        {"stopped, easing back",
         [](PersonPC& p, Look& l) {
             l.animator->setBool("isWalk", false);
             p.world().advance(5.0 / 60);
         }},
        {"walking again", walkFor(9)},
        {"seated",
         [](PersonPC& p, Look& l) {
             l.animator->setBool("isWalk", false);
             l.animator->setBool("isSit", true);
             p.world().advance(0.3);
         }},
        {"up and hopping",
         [](PersonPC& p, Look& l) {
             l.animator->setBool("isSit", false);
             l.type->react(true);
             p.world().advance(PersonTypePC::hopSeconds / 3);
         }},
        {"the hop over", [](PersonPC& p, Look&) { p.world().advance(PersonTypePC::hopSeconds); }},
        {"slumping",
         [](PersonPC& p, Look& l) {
             l.type->react(false);
             p.world().advance(0.2);
         }},
    };
    CustomerWorld drawn, hidden;
    PersonPC& a = drawn.freePerson();
    PersonPC& b = hidden.freePerson();
    Look la = lookOf(a), lb = lookOf(b);
    ASSERT_TRUE(la.mesh && lb.mesh);
    drawn.world.advance(0.1);
    hidden.world.advance(0.1);
    for (const Moment& m : moments) {
        hidden.world.screen().setDrawn(false);
        const auto before = poseOf(lb);
        m.step(a, la);
        m.step(b, lb);
        EXPECT_EQ(poseOf(lb), before) << m.what << ": posed while not drawn";
        hidden.world.screen().setDrawn(true);
        drawn.world.advance(1.0 / 60);
        hidden.world.advance(1.0 / 60);
        EXPECT_EQ(poseOf(lb), poseOf(la)) << m.what;
    }
}

} // namespace
} // namespace sk::test
