// Contact routing: a volume's events reach its receiver with both roles, through the real physics step.

#include "common/KVCatch.h"
#include "engine/core/SceneNode.h"
#include "engine/core/World.h"
#include "engine/physics/BoxVolume.h"

#include <gtest/gtest.h>

#include <vector>

namespace sk::test {
namespace {

// One callback as it arrived. Only the enter callback is given the reporting KVCatch, so reporter
// is null for exit and particle entries and must not be followed there.
struct Heard {
    std::string event;
    EnumCatchType own;
    EnumCatchType other;
    const KVCatch* reporter;
};

// Appends every callback to one list in order of arrival. Seat and door share the receiver, so a
// test can count and compare their events together.
class RecordingReceiver : public KV_CatchReceiver {
  public:
    std::vector<Heard> heard;
    void onCatchEnter(KVCatch& kvCatch, TriggerVolume&, EnumCatchType own, EnumCatchType other) override {
        heard.push_back({"enter", own, other, &kvCatch});
    }
    void onCatchExit(TriggerVolume&, EnumCatchType own, EnumCatchType other) override {
        heard.push_back({"exit", own, other, nullptr});
    }
    void onCatchParticleTrigger(SceneNode* node, EnumCatchType own, EnumCatchType other) override {
        EXPECT_EQ(node, nullptr);
        heard.push_back({"particle", own, other, nullptr});
    }
};

// Seat and door overlap, half a unit apart along z, while the body waits at z -20, clear of both.
// The pointers refer to objects held by world and are valid only as long as the scene.
struct CatchScene {
    World world;
    RecordingReceiver* receiver = nullptr;
    KVCatch* seat = nullptr;
    KVCatch* door = nullptr;
    SceneNode* body = nullptr;

    CatchScene() {
        SceneNode& owner = world.createNode("Stall");
        receiver = &owner.addComponent<RecordingReceiver>();
        seat = &volume("Seat", Vec3(0, 0, 0), EnumCatchType::Toilet);
        door = &volume("Door", Vec3(0, 0, 0.5f), EnumCatchType::ToiletOpenClose);
        body = &world.createNode("Body");
        body->setPosition(Vec3(0, 0, -20));
        body->addComponent<BoxVolume>(Vec3(0.5f)).movingBody = true;
        // The body is given a role but no receiver, so what the tests read in heard comes from
        // seat and door.
        body->addComponent<KVCatch>().catchType = EnumCatchType::Person;
    }
    KVCatch& volume(const char* name, Vec3 at, EnumCatchType role) {
        SceneNode& n = world.createNode(name);
        n.setPosition(at);
        n.addComponent<BoxVolume>(Vec3(1));
        auto& c = n.addComponent<KVCatch>();
        c.catchType = role;
        c.catchReceiver = receiver;
        return c;
    }
};

TEST(KVCatch, BothVolumesOfOneReceiverReportTheBodyAndAreToldApartByRole) {
    CatchScene s;
    // A step with the body still outside comes first, so the move that follows is an entry.
    s.world.advance(0.05);
    s.body->setPosition(Vec3(0, 0, 0.25f)); // inside seat and door
    s.world.advance(0.05);
    ASSERT_EQ(s.receiver->heard.size(), 2u);
    for (const auto& h : s.receiver->heard) {
        EXPECT_EQ(h.event, "enter");
        EXPECT_EQ(h.other, EnumCatchType::Person);
        // The role passed as own has to be that of the volume that reported.
        EXPECT_EQ(h.reporter->catchType, h.own);
    }
    // Which volume reports first is left open; the test only asks that the two roles differ.
    EXPECT_NE(s.receiver->heard[0].own, s.receiver->heard[1].own);
    EXPECT_EQ(s.seat->catchTypeOther, EnumCatchType::Person);

    s.body->setPosition(Vec3(0, 0, -20));
    s.world.advance(0.05);
    // The list is not cleared between steps: two enters plus two exits make four.
    ASSERT_EQ(s.receiver->heard.size(), 4u);
    EXPECT_EQ(s.receiver->heard[2].event, "exit");
}

TEST(KVCatch, WithoutReceiverOnlyTheOtherRoleIsKept) {
    CatchScene s;
    s.seat->catchReceiver = nullptr;
    // The door still has its receiver, so it is switched off to keep it from filling the list.
    s.door->node().setActive(false);
    s.body->getComponent<KVCatch>()->catchType = EnumCatchType::Blank;
    s.world.advance(0.05);
    // A value that nobody in this scene has as its role. Finding Blank afterwards shows that the
    // contact wrote the field, not that it was never touched.
    s.seat->catchTypeOther = EnumCatchType::DestroyPerson;
    s.body->setPosition(Vec3(0, 0, 0));
    s.world.advance(0.05);
    EXPECT_TRUE(s.receiver->heard.empty());
    // Blank both for a body with the role Blank and for one without a KVCatch.
    EXPECT_EQ(s.seat->catchTypeOther, EnumCatchType::Blank);
}

TEST(KVCatch, ClosedVolumeReportsNothingUntilOpened) {
    CatchScene s;
    s.door->close();
    s.seat->close();
    s.world.advance(0.05);
    s.body->setPosition(Vec3(0, 0, 0.25f));
    s.world.advance(0.05);
    EXPECT_TRUE(s.receiver->heard.empty());
    // The body does not move again: opening the seat around it must be enough for an enter on the
    // next step. The door stays closed, hence a single event.
    s.seat->open();
    s.world.advance(0.05);
    ASSERT_EQ(s.receiver->heard.size(), 1u);
    EXPECT_EQ(s.receiver->heard[0].own, EnumCatchType::Toilet);
}

TEST(KVCatch, ParticleTriggerHasNoOtherNodeAndTheBlankRole) {
    CatchScene s;
    // Preset to something other than Blank, so the last check can see the call reset it.
    s.seat->catchTypeOther = EnumCatchType::Person;
    s.seat->onParticleTrigger();
    ASSERT_EQ(s.receiver->heard.size(), 1u);
    EXPECT_EQ(s.receiver->heard[0].event, "particle");
    EXPECT_EQ(s.receiver->heard[0].own, EnumCatchType::Toilet);
    EXPECT_EQ(s.receiver->heard[0].other, EnumCatchType::Blank);
    EXPECT_EQ(s.seat->catchTypeOther, EnumCatchType::Blank);
}

} // namespace
} // namespace sk::test
