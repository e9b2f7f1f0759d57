/*
 * Plays a scripted scene of two nodes for 2.5 simulated seconds and prints what happens, each line
 * stamped with the world's clock. One node stands still with a box volume while a tween carries
 * the other past it, so the contact callbacks, the tween's end and a timed call all report from
 * inside the single advance call. Everything is set up before that call, and the totals are read
 * after it.
 */
#include "app/headless/HeadlessDemo.h"

#include "engine/core/World.h"
#include "engine/physics/BoxVolume.h"
#include "engine/tween/Tweens.h"

#include <cstdio>

namespace sk {

namespace {

// Prints the contact events of the volume on its node.
class DemoListener : public Component {
  public:
    void onTriggerEnter(TriggerVolume& other) override {
        std::printf("%6.2f s  %s: \"%s\" entered\n", world().time().time, node().name().c_str(),
                    other.node().name().c_str());
    }
    void onTriggerExit(TriggerVolume& other) override {
        std::printf("%6.2f s  %s: \"%s\" left\n", world().time().time, node().name().c_str(),
                    other.node().name().c_str());
    }
    void announce() {
        std::printf("%6.2f s  timed call on \"%s\"\n", world().time().time, node().name().c_str());
    }
};

} // namespace

int runHeadlessDemo(int, char**) {
    World world;
    std::printf("Headless run: a customer walks through a stall's seat volume.\n");

    SceneNode& stall = world.createNode("Stall");
    stall.setPosition({0, 0, 5});
    stall.setTag("toilet");
    stall.addComponent<BoxVolume>().size = Vec3(1, 2, 1);
    stall.addComponent<DemoListener>();

    SceneNode& customer = world.createNode("Customer");
    auto& body = customer.addComponent<BoxVolume>();
    body.size = Vec3(0.5f);
    body.movingBody = true;
    auto& listener = customer.addComponent<DemoListener>();

    // The target z of 10 lies beyond the stall at z = 5, so the path leads into the stall's volume
    // and out again. The callback holds references to locals, which works because it runs inside
    // the advance call below.
    Tweens::move(customer, {0, 0, 10}, 2.0f)->onComplete([&] {
        std::printf("%6.2f s  tween done at (%.2f, %.2f, %.2f)\n", world.time().time, customer.position().x,
                    customer.position().y, customer.position().z);
    });
    world.scheduler().invoke(listener, &DemoListener::announce, 0.5f);

    // Longer than the 2 s tween and the 0.5 s timed call, so both have fired before the totals are
    // printed.
    world.advance(2.5);
    std::printf("%llu frames, %llu fixed steps in %.2f s of play\n",
                (unsigned long long)world.time().frameCount, (unsigned long long)world.time().fixedStepCount,
                world.time().time);
    return 0;
}

} // namespace sk
