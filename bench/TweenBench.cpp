#include "engine/core/World.h"
#include "engine/tween/TweenManager.h"
#include "engine/tween/Tweens.h"

#include <benchmark/benchmark.h>

namespace sk {
namespace {

// One frame of 10,000 running moves (long enough never to finish during the run).
void BM_TweenUpdate10kMoves(benchmark::State& state) {
    World world;
    for (int i = 0; i < 10000; ++i) {
        SceneNode& node = world.createNode("n");
        Tweens::move(node, Vec3(float(i), 1, 2), 1e9f);
    }
    TweenManager& tweens = world.tweens();
    for (auto _ : state)
        tweens.update(1.0f / 60);
    benchmark::DoNotOptimize(tweens.activeCount());
    state.SetItemsProcessed(state.iterations() * 10000);
}
BENCHMARK(BM_TweenUpdate10kMoves);

} // namespace
} // namespace sk
