#include "engine/core/World.h"

#include <benchmark/benchmark.h>

namespace {

// One frame of a world with nothing in it: the fixed cost of the loop itself.
void BM_EmptyFrame(benchmark::State& state) {
    sk::World world;
    for (auto _ : state)
        world.frame(1.0f / 60);
}
BENCHMARK(BM_EmptyFrame);

// One frame over a few hundred idle components, as a loaded level has.
void BM_FrameWithIdleComponents(benchmark::State& state) {
    struct Idle : sk::Component {};
    sk::World world;
    for (int i = 0; i < state.range(0); ++i)
        world.createNode("n").addComponent<Idle>();
    for (auto _ : state)
        world.frame(1.0f / 60);
}
BENCHMARK(BM_FrameWithIdleComponents)->Arg(500);

} // namespace
