// Static volumes are left alone by the contact pass while nothing about them changes; every way one can
// change (moved itself or through a parent, resized, its settings, switched off and on, destroyed, added
// during play) must still give the events, in content and order, that a full comparison at every step
// gives. Each script runs twice: with the body walking through at every step, and with the body coming
// to rest inside the box, where only the static side's change can bring an event.
#include "engine/core/World.h"
#include "engine/physics/BoxVolume.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/SphereVolume.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <functional>
#include <ostream>
#include <set>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

namespace sk {
namespace {

// Writes each event its node hears as "enter hearer other" or "exit hearer other".
struct EventLog : Component {
    std::vector<std::string>* log = nullptr;
    void onTriggerEnter(TriggerVolume& other) override {
        log->push_back("enter " + node().name() + " " + other.node().name());
    }
    void onTriggerExit(TriggerVolume& other) override {
        log->push_back("exit " + node().name() + " " + other.node().name());
    }
};

// A body walking along x through a row of static volumes, one of them under a parent, and the events a
// full comparison of fresh shapes at every step would deliver.
struct StaticScene {
    World world;
    std::vector<std::string> heard;
    std::vector<TriggerVolume*> volumes; // in creation order
    std::vector<int> serials;            // of volumes, counting up in creation order
    int nextSerial = 0;
    SceneNode& rack = world.createNode("rack");
    SceneNode* moving = nullptr;
    BoxVolume* box = nullptr;     // static, on the body's path
    SphereVolume* ball = nullptr; // static, on the body's path
    BoxVolume* shelved = nullptr; // static, on the rack
    BoxVolume* far = nullptr;     // static, reached only after many quiet steps

    StaticScene() {
        box = &add<BoxVolume>("box", nullptr, {2, 0, 0}, Vec3(1));
        ball = &add<SphereVolume>("ball", nullptr, {5, 0, 0}, 0.6f);
        rack.setPosition({8, 0, 0});
        shelved = &add<BoxVolume>("shelved", &rack, {0, 0, 0}, Vec3(1));
        far = &add<BoxVolume>("far", nullptr, {14, 0, 0}, Vec3(1));
        SceneNode& b = world.createNode("body");
        b.setPosition({-2, 0, 0});
        attach(b, b.addComponent<SphereVolume>(0.3f)).movingBody = true;
        moving = &b;
    }

    template <class V>
    V& attach(SceneNode& n, V& v) {
        n.addComponent<EventLog>().log = &heard;
        volumes.push_back(&v);
        serials.push_back(nextSerial++);
        return v;
    }

    template <class V, class... Args>
    V& add(const char* name, SceneNode* parent, Vec3 at, Args&&... args) {
        SceneNode& n = world.createNode(name, parent);
        n.setLocalPosition(at);
        return attach(n, n.addComponent<V>(std::forward<Args>(args)...));
    }

    // The reference: pairs by creation order with a moving side whose fresh shapes overlap, both live;
    // exits of ended pairs whose sides are still live, then enters, the earlier volume's node first.
    // Pairs by the serials of their sides, the earlier first.
    std::set<std::pair<int, int>> touching;
    std::vector<std::string> expectStep() {
        // A destroyed volume's pairs end without a word.
        for (size_t i = volumes.size(); i-- > 0;)
            if (volumes[i]->isDestroyed()) {
                const int gone = serials[i];
                std::erase_if(touching, [&](const auto& p) { return p.first == gone || p.second == gone; });
                volumes.erase(volumes.begin() + long(i));
                serials.erase(serials.begin() + long(i));
            }
        auto live = [](const TriggerVolume* v) { return v->isActiveAndEnabled(); };
        std::set<std::pair<int, int>> now;
        for (size_t i = 0; i < volumes.size(); ++i)
            for (size_t j = i + 1; j < volumes.size(); ++j) {
                const TriggerVolume* a = volumes[i];
                const TriggerVolume* b = volumes[j];
                if ((a->movingBody || b->movingBody) && live(a) && live(b) &&
                    a->worldShape().overlaps(b->worldShape()))
                    now.insert({serials[i], serials[j]});
            }
        std::vector<std::string> out;
        auto of = [&](int serial) {
            return volumes[size_t(std::find(serials.begin(), serials.end(), serial) - serials.begin())];
        };
        auto both = [&](const char* what, std::pair<int, int> p) {
            const std::string a = of(p.first)->node().name();
            const std::string b = of(p.second)->node().name();
            out.push_back(std::string(what) + " " + a + " " + b);
            out.push_back(std::string(what) + " " + b + " " + a);
        };
        for (const auto& p : touching)
            if (!now.contains(p) && live(of(p.first)) && live(of(p.second)))
                both("exit", p);
        for (const auto& p : now)
            if (!touching.contains(p))
                both("enter", p);
        touching = std::move(now);
        return out;
    }
};

struct Script {
    const char* name;
    // Called before each step with the step's number; the body has been moved already.
    std::function<void(StaticScene&, int)> act;
};

void PrintTo(const Script& script, std::ostream* os) {
    *os << script.name;
}

class PhysicsStatic : public testing::TestWithParam<std::tuple<Script, bool>> {};

TEST_P(PhysicsStatic, DeliversTheEventsOfAFullComparison) {
    const auto& [script, rests] = GetParam();
    // At rest from step 40, at x = 2: inside the box.
    constexpr int restFrom = 40;
    StaticScene s;
    for (int step = 0; step < 200; ++step) {
        s.moving->setPosition({-2 + 0.1f * float(rests ? std::min(step, restFrom) : step), 0, 0});
        script.act(s, step);
        const std::vector<std::string> expected = s.expectStep();
        s.heard.clear();
        s.world.physics().step();
        ASSERT_EQ(s.heard, expected) << script.name << ", step " << step;
        ASSERT_EQ(s.world.physics().contactCount(), s.touching.size()) << script.name << ", step " << step;
    }
}

const Script scripts[] = {
    {"untouched", [](StaticScene&, int) {}},
    // The body reaches the far box after a hundred and fifty steps in which it never changed.
    {"far box moves onto the body after a long rest",
     [](StaticScene& s, int step) {
         if (step == 170)
             s.far->node().setPosition({s.moving->position().x, 0, 0});
     }},
    {"box moves away while the body is inside, then back",
     [](StaticScene& s, int step) {
         if (step == 40)
             s.box->node().setPosition({2, 5, 0});
         if (step == 45)
             s.box->node().setPosition({2, 0, 0});
     }},
    {"box moves onto the body ahead of it",
     [](StaticScene& s, int step) {
         if (step == 10)
             s.box->node().setPosition({-1, 0, 0});
     }},
    {"rack moves under the body and away",
     [](StaticScene& s, int step) {
         if (step == 20)
             s.rack.setPosition({0, 0, 0});
         if (step == 30)
             s.rack.setPosition({8, 0, 0});
     }},
    {"rack turns and scales",
     [](StaticScene& s, int step) {
         if (step == 90)
             s.rack.setLocalScale({0.1f, 1, 1});
         if (step == 95)
             s.rack.setLocalEulerAngles({0, 90, 0});
     }},
    {"box grows to the body and shrinks while it is inside",
     [](StaticScene& s, int step) {
         if (step == 5)
             s.box->size = Vec3(6, 1, 1);
         if (step == 15)
             s.box->size = Vec3(0.1f, 1, 1);
     }},
    {"box centre moves to the body",
     [](StaticScene& s, int step) {
         if (step == 5)
             s.box->center = Vec3(-3, 0, 0);
     }},
    {"ball radius grows and shrinks",
     [](StaticScene& s, int step) {
         if (step == 10)
             s.ball->radius = 8;
         if (step == 60)
             s.ball->radius = 0.1f;
     }},
    {"ball centre moves while the body is inside",
     [](StaticScene& s, int step) {
         if (step == 68)
             s.ball->center = Vec3(0, 3, 0);
     }},
    {"box switched off while the body is inside and back on",
     [](StaticScene& s, int step) {
         if (step == 40)
             s.box->node().setActive(false);
         if (step == 42)
             s.box->node().setActive(true);
     }},
    {"box switched off before the body arrives, on while it is inside",
     [](StaticScene& s, int step) {
         if (step == 10)
             s.box->node().setActive(false);
         if (step == 41)
             s.box->node().setActive(true);
     }},
    {"box component disabled and enabled",
     [](StaticScene& s, int step) {
         if (step == 39)
             s.box->setEnabled(false);
         if (step == 43)
             s.box->setEnabled(true);
     }},
    {"rack switched off and on with the body on the shelf",
     [](StaticScene& s, int step) {
         if (step == 100)
             s.rack.setActive(false);
         if (step == 103)
             s.rack.setActive(true);
     }},
    {"rack switched off long before the body arrives",
     [](StaticScene& s, int step) {
         if (step == 1)
             s.rack.setActive(false);
         if (step == 98)
             s.rack.setActive(true);
     }},
    {"box destroyed while the body is inside",
     [](StaticScene& s, int step) {
         if (step == 41)
             s.world.destroy(s.box->node());
     }},
    {"ball destroyed before the body arrives",
     [](StaticScene& s, int step) {
         if (step == 3)
             s.world.destroy(s.ball->node());
     }},
    {"box added on the body and one added ahead of it",
     [](StaticScene& s, int step) {
         if (step == 25)
             s.add<BoxVolume>("added", nullptr, {s.moving->position().x, 0, 0}, Vec3(0.5f));
         if (step == 26)
             s.add<SphereVolume>("ahead", nullptr, {4, 0, 0}, 0.5f);
     }},
    {"box added under the rack",
     [](StaticScene& s, int step) {
         if (step == 30)
             s.add<BoxVolume>("racked", &s.rack, {-4, 0, 0}, Vec3(1));
     }},
    {"ball becomes a body while the box stands on it",
     [](StaticScene& s, int step) {
         if (step == 2)
             s.box->node().setPosition({5, 0, 0});
         if (step == 6)
             s.ball->movingBody = true;
         if (step == 12)
             s.ball->movingBody = false;
     }},
    {"box centre moves off the body and back",
     [](StaticScene& s, int step) {
         if (step == 50)
             s.box->center = Vec3(0, 3, 0);
         if (step == 60)
             s.box->center = Vec3(0);
     }},
    {"rack moves onto the body and away",
     [](StaticScene& s, int step) {
         if (step == 120)
             s.rack.setPosition({s.moving->position().x, 0, 0});
         if (step == 130)
             s.rack.setPosition({8, 0, 0});
     }},
    {"box disabled, moved onto the body and enabled",
     [](StaticScene& s, int step) {
         if (step == 60)
             s.box->setEnabled(false);
         if (step == 62)
             s.box->node().setPosition({20, 0, 0});
         if (step == 64)
             s.box->node().setPosition({s.moving->position().x, 0, 0});
         if (step == 66)
             s.box->setEnabled(true);
     }},
    {"ball switched off, moved onto the body and on",
     [](StaticScene& s, int step) {
         if (step == 60)
             s.ball->node().setActive(false);
         if (step == 64)
             s.ball->node().setPosition({s.moving->position().x, 0, 0});
         if (step == 70)
             s.ball->node().setActive(true);
     }},
};

INSTANTIATE_TEST_SUITE_P(Scripts, PhysicsStatic,
                         testing::Combine(testing::ValuesIn(scripts), testing::Bool()),
                         [](const testing::TestParamInfo<std::tuple<Script, bool>>& info) {
                             std::string name;
                             for (const char* c = std::get<0>(info.param).name; *c; ++c)
                                 name += std::isalnum(static_cast<unsigned char>(*c)) ? *c : '_';
                             return name + (std::get<1>(info.param) ? "_at_rest" : "_walking");
                         });

} // namespace
} // namespace sk
