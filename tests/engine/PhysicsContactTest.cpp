/*
 * Checks which contact events a physics pass delivers, to whom and in what order, and when it must
 * stay silent. A test places volumes on nodes, gives the nodes a Recorder that appends each event
 * to a list, runs fixed steps and compares the list, mostly line by line, so that order counts
 * too. The Contacts fixture holds one world and one list; tests that loop over cases build a fresh
 * pair for each. The last test reports solid collisions directly, without running a frame.
 */
#include "engine/core/World.h"
#include "engine/physics/BoxVolume.h"
#include "engine/physics/Collision.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/SphereVolume.h"
#include "engine/tween/Tweens.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace sk {
namespace {

using Events = std::vector<std::string>;

// Writes "<own node> enter|exit <other node>" for every contact event its node hears.
struct Recorder : Component {
    // Must be set before the first event, since the handlers write through it unchecked.
    Events* log = nullptr;
    std::function<void(TriggerVolume&)> onEnter;
    void onTriggerEnter(TriggerVolume& other) override {
        log->push_back(node().name() + " enter " + other.node().name());
        // Runs after the line is written, so the event is on record even when the hook destroys
        // the other node or deactivates this one.
        if (onEnter)
            onEnter(other);
    }
    void onTriggerExit(TriggerVolume& other) override {
        log->push_back(node().name() + " exit " + other.node().name());
    }
};

struct Contacts : ::testing::Test {
    World world;
    Events events;

    // Creates the node, the volume and its Recorder in one go. The order in which a test calls
    // this matters, because events are delivered in the volumes' creation order.
    template <class V, class... Args>
    V& volume(const std::string& name, Vec3 position, bool moving, Args&&... args) {
        SceneNode& n = world.createNode(name);
        n.setPosition(position);
        V& v = n.addComponent<V>(std::forward<Args>(args)...);
        v.movingBody = moving;
        n.addComponent<Recorder>().log = &events;
        return v;
    }
    BoxVolume& box(const std::string& name, Vec3 position, bool moving = false) {
        // The size is the full edge length: a box at the origin reaches from -0.5 to 0.5 on each
        // axis.
        return volume<BoxVolume>(name, position, moving, Vec3(1));
    }
    // Exactly one fixed step, with its contact pass, then the rest of the frame.
    Events step() {
        // Clearing first makes the result the events of this step alone.
        events.clear();
        world.frame(Time::fixedDeltaTime);
        return events;
    }
};

TEST_F(Contacts, EnterOnceThenExitOnceAsABodyCrossesAVolume) {
    box("Seat", {0, 0, 0});
    // With radius 0.25 the body touches the box while its x is within 0.75 of the origin, so 0.7
    // still counts as inside.
    SceneNode& body = volume<SphereVolume>("Body", {-3, 0, 0}, true, 0.25f).node();
    const struct {
        float x;
        Events expected;
    } path[] = {
        {-3, {}},
        {-0.8f, {}}, // 0.05 short of the box
        {-0.6f, {"Seat enter Body", "Body enter Seat"}},
        {0, {}},
        {0.7f, {}},
        {3, {"Seat exit Body", "Body exit Seat"}},
        {3, {}},
        {0, {"Seat enter Body", "Body enter Seat"}},
    };
    // The body is placed, not moved along a path, so only its position at the time of the step
    // counts. Rows that stay inside or outside expect nothing, and the last row shows that a pair
    // can enter again after its exit.
    for (const auto& p : path) {
        body.setPosition({p.x, 0, 0});
        EXPECT_EQ(step(), p.expected) << "at x = " << p.x;
    }
}

TEST_F(Contacts, AMoverInFixedUpdateIsSeenInTheSameStep) {
    struct Mover : Component {
        // Steps 1 and 2 bring the centre to -0.9 and -0.8, so the body's front is at -0.65 and
        // -0.55, still short of the box's side at -0.5. Step 3 puts the front at -0.45.
        void fixedUpdate(float) override { node().setPosition(node().position() + Vec3(0.1f, 0, 0)); }
    };
    box("Seat", {0, 0, 0});
    SceneNode& body = volume<SphereVolume>("Body", {-1, 0, 0}, true, 0.25f).node();
    body.addComponent<Mover>();
    // Step 3 moves it to -0.7, reaching into the box; that step's own contact pass must see it.
    EXPECT_EQ(step(), Events{});
    EXPECT_EQ(step(), Events{});
    EXPECT_EQ(step(), (Events{"Seat enter Body", "Body enter Seat"}));
}

TEST_F(Contacts, ATweenedWalkThroughAVolumeEntersAndExitsOnce) {
    box("Seat", {0, 0, 0});
    SceneNode& body = volume<SphereVolume>("Body", {-4, 0, 0}, true, 0.25f).node();
    Tweens::move(body, {4, 0, 0}, 1.0f);
    // Unlike step(), this does not clear the list, so it gathers the events of the whole walk. Two
    // seconds outlast the tween, which leaves the body outside at the end.
    world.advance(2.0);
    EXPECT_EQ(events, (Events{"Seat enter Body", "Body enter Seat", "Seat exit Body", "Body exit Seat"}));
    EXPECT_EQ(world.physics().contactCount(), 0u);
}

TEST_F(Contacts, OnlyPairsWithAMovingBodyReport) {
    const struct {
        bool firstMoving, secondMoving;
        size_t events;
    } cases[] = {
        {false, false, 0},
        {true, false, 2},
        {false, true, 2},
        {true, true, 2}, // one pair, not one per moving side
    };
    for (const auto& c : cases) {
        World w;
        Events log;
        // Both boxes stay at the origin and overlap in every case, so only the moving flags
        // decide. Each node has a Recorder, which makes two events for a reported pair.
        for (auto [name, moving] : {std::pair{"A", c.firstMoving}, std::pair{"B", c.secondMoving}}) {
            SceneNode& n = w.createNode(name);
            n.addComponent<BoxVolume>().movingBody = moving;
            n.addComponent<Recorder>().log = &log;
        }
        w.frame(Time::fixedDeltaTime);
        EXPECT_EQ(log.size(), c.events) << c.firstMoving << c.secondMoving;
    }
}

TEST_F(Contacts, SimultaneousEventsComeExitsFirstThenInCreationOrder) {
    box("S1", {0, 0, 0});
    box("S2", {5, 0, 0});
    box("S3", {5.2f, 0, 0});
    SceneNode& body = box("M", {0, 0, 0}, true).node();
    box("S0", {5.4f, 0, 0}); // created after the body
    // Brings M into contact with S1, so that the next step has an exit to report along with the
    // enters; its own events are not checked.
    step();
    body.setPosition({5.2f, 0, 0});
    // Within a pair the volume created first hears first. That is why S2 and S3 come before M, but
    // M comes before S0. The pairs follow the same order, after the exit.
    EXPECT_EQ(step(), (Events{"S1 exit M", "M exit S1", "S2 enter M", "M enter S2", "S3 enter M",
                              "M enter S3", "M enter S0", "S0 enter M"}));
}

TEST_F(Contacts, SeveralMoversStillDeliverInCreationOrder) {
    // The later mover's pair involves an earlier volume than the earlier mover's pair.
    box("S", {0, 0, 0});
    // A is the earlier mover, but its pair with T starts at the second volume, while B's pair with
    // S starts at the first. Going through the movers in turn would deliver A's pair too early.
    box("A", {10, 0, 0}, true);
    box("B", {0.3f, 0, 0}, true);
    box("T", {10.2f, 0, 0});
    EXPECT_EQ(step(), (Events{"S enter B", "B enter S", "A enter T", "T enter A"}));
    // The contacts last, as the count below shows, but a lasting contact makes no further events.
    EXPECT_EQ(step(), Events{});
    EXPECT_EQ(world.physics().contactCount(), 2u);
}

// Ways a volume stops taking part; each must end its contacts silently and, once undone, re-enter.
TEST_F(Contacts, AnInactiveVolumeDropsItsPairsWithoutExitAndReentersWhenBack) {
    const struct {
        const char* what;
        std::function<void(TriggerVolume&, bool on)> set;
    } ways[] = {
        {"volume enabled", [](TriggerVolume& v, bool on) { v.setEnabled(on); }},
        {"node active", [](TriggerVolume& v, bool on) { v.node().setActive(on); }},
        {"parent active", [](TriggerVolume& v, bool on) { v.node().parent()->setActive(on); }},
    };
    for (const auto& way : ways) {
        // Either side of a pair can drop out, so every way is tried on the static and on the
        // moving volume.
        for (bool switchMoving : {false, true}) {
            World w;
            Events log;
            TriggerVolume* sides[2];
            for (int i = 0; i < 2; ++i) {
                // Each volume has a parent of its own, so switching a parent off takes out one
                // side and leaves the other active.
                SceneNode& holder = w.createNode("Holder");
                SceneNode& n = w.createNode(i == 0 ? "Static" : "Moving", &holder);
                sides[i] = &n.addComponent<BoxVolume>();
                sides[i]->movingBody = i == 1;
                n.addComponent<Recorder>().log = &log;
            }
            TriggerVolume& switched = *sides[switchMoving ? 1 : 0];
            // Both Recorders share the list, so an enter heard by both sides counts 2, and an exit
            // heard by the side still active would count 1.
            auto eventsOfAStep = [&] {
                log.clear();
                w.frame(Time::fixedDeltaTime);
                return log.size();
            };
            const std::string label =
                std::string(way.what) + (switchMoving ? ", moving side" : ", static side");
            EXPECT_EQ(eventsOfAStep(), 2u) << label;
            way.set(switched, false);
            EXPECT_EQ(eventsOfAStep(), 0u) << label << ": no exit";
            // The pair has to be forgotten, not just kept quiet: if it were still on record, the
            // volume's return would look like a lasting contact and give no fresh enter.
            EXPECT_EQ(w.physics().contactCount(), 0u) << label;
            EXPECT_EQ(eventsOfAStep(), 0u) << label;
            way.set(switched, true);
            EXPECT_EQ(eventsOfAStep(), 2u) << label << ": fresh enter";
        }
    }
}

TEST_F(Contacts, OnlyEnabledComponentsOfAnActiveVolumeHear) {
    box("Seat", {0, 0, 0});
    BoxVolume& moving = box("Body", {0, 0, 0}, true);
    Events second;
    Recorder& muted = moving.node().addComponent<Recorder>();
    muted.log = &second;
    // Only this component is switched off. Its node and volume stay active, so the node's first
    // Recorder still hears the contact.
    muted.setEnabled(false);
    EXPECT_EQ(step(), (Events{"Seat enter Body", "Body enter Seat"}));
    EXPECT_TRUE(second.empty());
}

TEST_F(Contacts, ADestroyedNodeOrVolumeLeavesWithoutExit) {
    for (bool wholeNode : {true, false}) {
        World w;
        Events log;
        SceneNode& seat = w.createNode("Seat");
        seat.addComponent<BoxVolume>();
        seat.addComponent<Recorder>().log = &log;
        // The body has no Recorder, so the list holds only what the seat hears.
        SceneNode& body = w.createNode("Body");
        BoxVolume& v = body.addComponent<BoxVolume>();
        v.movingBody = true;
        w.frame(Time::fixedDeltaTime);
        // The contact must exist first, or the silence after the destruction would prove nothing.
        ASSERT_EQ(log, Events{"Seat enter Body"});
        if (wholeNode)
            w.destroy(body);
        else
            w.destroy(v);
        log.clear();
        // Leaves time for further contact passes, any of which could bring a late exit.
        w.advance(0.5);
        EXPECT_TRUE(log.empty()) << (wholeNode ? "node" : "volume");
        EXPECT_EQ(w.physics().contactCount(), 0u);
        EXPECT_EQ(w.physics().volumeCount(), 1u);
    }
}

TEST_F(Contacts, AListenerDestroyingTheOtherNodeStopsItsPendingDeliveries) {
    // The body enters both seats in one step; the first seat's listener removes it at once.
    BoxVolume& seat1 = box("Seat1", {0, 0, 0});
    box("Body", {0.3f, 0, 0}, true);
    box("Seat2", {0.6f, 0, 0});
    seat1.node().getComponent<Recorder>()->onEnter = [&](TriggerVolume& other) {
        world.destroy(other.node());
    };
    Events late;
    // A second listener on the same node, which would hear the event after the one that destroys
    // the body.
    seat1.node().addComponent<Recorder>().log = &late;
    // Everything still due is dropped: the seat's second listener, the body's own side and the
    // whole pair with Seat2.
    EXPECT_EQ(step(), Events{"Seat1 enter Body"});
    EXPECT_TRUE(late.empty());
    EXPECT_EQ(world.findNode("Body"), nullptr);
    EXPECT_EQ(step(), Events{});
}

TEST_F(Contacts, AListenerMayDeactivateItselfOrAddVolumes) {
    BoxVolume& seat = box("Seat", {0, 0, 0});
    box("Body", {0, 0, 0}, true);
    seat.node().getComponent<Recorder>()->onEnter = [&](TriggerVolume&) {
        seat.node().setActive(false);
        // A new moving volume on the spot joins from the next pass.
        box("Late", {0, 0, 0}, true);
    };
    EXPECT_EQ(step(), Events{"Seat enter Body"}); // Body's side is skipped: Seat went inactive
    // Seat is inactive and stays out. Body was created before Late, so it hears first.
    EXPECT_EQ(step(), (Events{"Body enter Late", "Late enter Body"}));
    // With the hook still in place, the seat's return would switch it off again and add another
    // Late.
    seat.node().getComponent<Recorder>()->onEnter = nullptr;
    seat.node().setActive(true);
    // Seat is the oldest volume, so its pairs lead, first with Body and then with Late. Body and
    // Late are still in contact and report nothing.
    EXPECT_EQ(step(), (Events{"Seat enter Body", "Body enter Seat", "Seat enter Late", "Late enter Seat"}));
}

TEST_F(Contacts, AListenerSteppingFromInsideAnEventGetsNoNestedPass) {
    // Two enters in one pass; the first listener moves the body away and steps the contact pass, then
    // a whole frame. A nested pass would see the body gone and deliver exits in the middle.
    BoxVolume& seat1 = box("Seat1", {0, 0, 0});
    SceneNode& body = box("Body", {0.3f, 0, 0}, true).node();
    box("Seat2", {0.6f, 0, 0});
    size_t contactsSeen = 0;
    seat1.node().getComponent<Recorder>()->onEnter = [&](TriggerVolume&) {
        body.setPosition({50, 0, 0});
        world.physics().step();
        // If this frame delivered events, the hook would be called again from inside itself.
        world.frame(Time::fixedDeltaTime);
        contactsSeen = world.physics().contactCount();
    };
    // The second pair still enters although the body is already at x = 50: the pass settled its
    // contacts before the first delivery. Body was created before Seat2, so it hears first there.
    EXPECT_EQ(step(),
              (Events{"Seat1 enter Body", "Body enter Seat1", "Body enter Seat2", "Seat2 enter Body"}));
    EXPECT_EQ(contactsSeen, 2u) << "the contacts of the outer pass, untouched";
    // The move is seen by the next pass, as an exit from both.
    seat1.node().getComponent<Recorder>()->onEnter = nullptr;
    EXPECT_EQ(step(), (Events{"Seat1 exit Body", "Body exit Seat1", "Body exit Seat2", "Seat2 exit Body"}));
}

// Writes "<own node> hit <other node> at x" for each solid collision its node hears.
struct CollisionListener : Component {
    Events* log = nullptr;
    void onCollisionEnter(const Collision& c) override {
        // The cast drops the fraction, so the text reads "at 3" and not "at 3.000000".
        log->push_back(node().name() + " hit " + (c.other ? c.other->name() : "none") + " at " +
                       std::to_string(int(c.point.x)));
    }
};

TEST(Collisions, BothSidesHearWithTheOtherNodeAndAnInactiveSideHearsNothing) {
    World world;
    Events log;
    SceneNode& person = world.createNode("Person");
    person.addComponent<CollisionListener>().log = &log;
    SceneNode& door = world.createNode("Door");
    door.addComponent<CollisionListener>().log = &log;
    world.createNode("Bare"); // no listener: nothing to hear, nothing breaks

    world.physics().reportCollision(person, door, {3, 0, 0});
    // The events are there without any frame being run: reportCollision delivers before it
    // returns, to its first argument first.
    EXPECT_EQ(log, (Events{"Person hit Door at 3", "Door hit Person at 3"}));

    log.clear();
    door.setActive(false);
    world.physics().reportCollision(person, door, {1, 0, 0});
    // The person is the second argument here and still hears, with the bare node as the other
    // side.
    world.physics().reportCollision(*world.findNode("Bare"), person, {2, 0, 0});
    EXPECT_EQ(log, (Events{"Person hit Door at 1", "Person hit Bare at 2"}));
}

} // namespace
} // namespace sk
