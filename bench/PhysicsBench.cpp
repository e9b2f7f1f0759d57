#include "engine/core/World.h"
#include "engine/physics/BoxVolume.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/SphereVolume.h"

#include <benchmark/benchmark.h>

#include <vector>

namespace sk {
namespace {

// 1,000 static unit boxes on a 40 x 25 floor grid, 2 units apart, like stalls and spots of a level.
void addStaticGrid(World& world) {
    for (int i = 0; i < 1000; ++i) {
        SceneNode& n = world.createNode("static");
        n.setPosition({float(i % 40) * 2, 0, float(i / 40) * 2});
        n.addComponent<BoxVolume>();
    }
}

// One contact pass: 100 moving bodies walking over the grid against 1,000 static boxes.
void BM_ContactPass1000Static100Moving(benchmark::State& state) {
    World world;
    addStaticGrid(world);
    std::vector<SceneNode*> movers;
    for (int i = 0; i < 100; ++i) {
        SceneNode& n = world.createNode("mover");
        n.setPosition({float(i % 10) * 7.3f, 0, float(i / 10) * 4.9f});
        n.addComponent<SphereVolume>(0.3f).movingBody = true;
        movers.push_back(&n);
    }
    PhysicsWorld& physics = world.physics();
    int tick = 0;
    for (auto _ : state) {
        // Walk a little each pass so pairs keep starting and ending.
        const float dx = (tick++ % 200 < 100) ? 0.05f : -0.05f;
        for (SceneNode* m : movers)
            m->setPosition(m->position() + Vec3(dx, 0, 0));
        physics.step();
    }
    benchmark::DoNotOptimize(physics.contactCount());
    state.SetItemsProcessed(state.iterations() * 100 * 1100);
}
BENCHMARK(BM_ContactPass1000Static100Moving);

// One ray across the whole grid against 1,000 volumes.
void BM_Raycast1000Volumes(benchmark::State& state) {
    World world;
    addStaticGrid(world);
    PhysicsWorld& physics = world.physics();
    const Ray ray{{-5, 10, -5}, {0.8f, -0.12f, 0.5f}};
    size_t hits = 0;
    for (auto _ : state)
        hits += physics.raycastAll(ray).size();
    benchmark::DoNotOptimize(hits);
    state.SetItemsProcessed(state.iterations() * 1000);
}
BENCHMARK(BM_Raycast1000Volumes);

} // namespace
} // namespace sk
