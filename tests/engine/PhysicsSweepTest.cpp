// The contact pass keeps shapes, the sweep order and a list of wide volumes between steps; whatever
// moves, turns, grows or comes and goes, the pairs it reports must be those a full comparison finds.
#include "engine/core/Random.h"
#include "engine/core/World.h"
#include "engine/physics/BoxVolume.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/SphereVolume.h"

#include <gtest/gtest.h>

#include <set>
#include <utility>
#include <vector>

namespace sk {
namespace {

using Pair = std::pair<const TriggerVolume*, const TriggerVolume*>;

Pair ordered(const TriggerVolume* a, const TriggerVolume* b) {
    return a < b ? Pair{a, b} : Pair{b, a};
}

// Keeps the set of touching pairs from the events its volume hears.
struct PairBook : Component {
    std::set<Pair>* touching = nullptr;
    const TriggerVolume* own = nullptr;
    void onTriggerEnter(TriggerVolume& other) override { touching->insert(ordered(own, &other)); }
    void onTriggerExit(TriggerVolume& other) override { touching->erase(ordered(own, &other)); }
};

struct SweepScene {
    World world;
    std::set<Pair> heard;
    std::vector<TriggerVolume*> volumes;
    std::vector<SceneNode*> bodies;
    SceneNode& shelf = world.createNode("Shelf"); // a parent of static volumes that is itself moved

    template <class V, class... Args>
    V& add(SceneNode* parent, Vec3 at, bool moving, Args&&... args) {
        SceneNode& n = world.createNode("v", parent);
        n.setPosition(at);
        V& v = n.addComponent<V>(std::forward<Args>(args)...);
        v.movingBody = moving;
        auto& book = n.addComponent<PairBook>();
        book.touching = &heard;
        book.own = &v;
        volumes.push_back(&v);
        if (moving)
            bodies.push_back(&n);
        return v;
    }

    // Every pair with a moving side whose fresh shapes overlap, both sides active.
    std::set<Pair> expected() const {
        std::set<Pair> out;
        for (size_t i = 0; i < volumes.size(); ++i)
            for (size_t j = i + 1; j < volumes.size(); ++j) {
                const TriggerVolume* a = volumes[i];
                const TriggerVolume* b = volumes[j];
                if (!(a->movingBody || b->movingBody) || !a->isActiveAndEnabled() || !b->isActiveAndEnabled())
                    continue;
                if (a->worldShape().overlaps(b->worldShape()))
                    out.insert(ordered(a, b));
            }
        return out;
    }
};

TEST(PhysicsSweep, ReportsWhatAFullComparisonFindsWhileEverythingChanges) {
    SweepScene s;
    Random random;
    random.setSeed(7);
    auto between = [&](float lo, float hi) { return lo + (hi - lo) * random.value(); };
    // A floor of stalls, some turned, a few on a shelf that moves; one exit across the whole room.
    std::vector<BoxVolume*> resizable;
    for (int i = 0; i < 30; ++i) {
        auto& box = s.add<BoxVolume>(i % 5 == 0 ? &s.shelf : nullptr,
                                     {float(i % 10) * 2, 0, float(i / 10) * 3}, false, Vec3(1.2f, 1, 0.8f));
        box.node().setLocalEulerAngles({0, float(i * 17 % 90), 0});
        resizable.push_back(&box);
    }
    s.add<BoxVolume>(nullptr, {9, 0, 12}, false, Vec3(40, 1, 1));
    for (int i = 0; i < 12; ++i) {
        if (i % 3 == 0)
            s.add<BoxVolume>(nullptr, {between(0, 18), 0, between(0, 12)}, true, Vec3(0.4f));
        else
            s.add<SphereVolume>(nullptr, {between(0, 18), 0, between(0, 12)}, true, 0.3f);
    }
    PhysicsWorld& physics = s.world.physics();
    for (int step = 0; step < 600; ++step) {
        // Bodies wander (and pass one another in x), with now and then a jump across the room; about
        // half of them stand still at each step (a pair that stays as it is is not tested afresh), and
        // some of those only turn where they stand.
        for (SceneNode* b : s.bodies) {
            const float roll = random.value();
            if (roll < 0.4f)
                continue;
            if (roll < 0.5f) {
                b->setLocalEulerAngles({0, between(0, 90), 0});
                continue;
            }
            const bool jump = random.value() < 0.01f;
            const Vec3 p = jump ? Vec3(between(-2, 20), 0, between(-1, 14))
                                : b->position() + Vec3(between(-0.4f, 0.4f), 0, between(-0.3f, 0.3f));
            b->setPosition(p);
        }
        if (step % 37 == 0)
            s.shelf.setPosition({between(-1, 1), 0, between(-1, 1)});
        if (step % 23 == 0)
            resizable[size_t(step) % resizable.size()]->size = Vec3(between(0.5f, 3), 1, between(0.5f, 3));
        if (step % 29 == 0) {
            // A volume that starts or stops counting as a body, where it stands: its pairs with static
            // volumes begin or end with events.
            TriggerVolume* v = s.volumes[size_t(step / 29) * 7 % s.volumes.size()];
            v->movingBody = !v->movingBody;
        }
        if (step % 41 == 0) {
            // A volume switched off loses its pairs without an exit; back on, it enters afresh.
            const TriggerVolume* v = s.volumes[size_t(step) % s.volumes.size()];
            SceneNode& n = v->node();
            n.setActive(!n.activeSelf());
            if (!n.activeSelf())
                std::erase_if(s.heard, [&](const Pair& p) { return p.first == v || p.second == v; });
        }
        if (step % 53 == 0) {
            // The shelf itself switched off and on: the volumes on it with it.
            s.shelf.setActive(!s.shelf.activeSelf());
            if (!s.shelf.activeSelf())
                std::erase_if(s.heard, [&](const Pair& p) {
                    return p.first->node().isChildOf(s.shelf) || p.second->node().isChildOf(s.shelf);
                });
        }
        physics.step();
        ASSERT_EQ(s.heard, s.expected()) << "step " << step;
        ASSERT_EQ(physics.volumeCount(), s.volumes.size());
        ASSERT_EQ(physics.contactCount(), s.heard.size()) << "step " << step;
    }
}

} // namespace
} // namespace sk
