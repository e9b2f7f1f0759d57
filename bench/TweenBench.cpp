#include "engine/core/World.h"
#include "engine/tween/TweenManager.h"
#include "engine/tween/Tweens.h"

#include <benchmark/benchmark.h>

#include <vector>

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

// A frame of 1,000 customers' walks (path tweens) with their nodes `depth` parents down, each parent
// turned and moved: what a walk costs per frame. Items are tweens.
void BM_PathTweenAtDepth(benchmark::State& state) {
    World world;
    SceneNode* parent = nullptr;
    for (int d = 0; d < state.range(0); ++d) {
        SceneNode& p = world.createNode("level", parent);
        p.setLocalPosition({1, 0, 2});
        p.setLocalEulerAngles({0, 25, 0});
        parent = &p;
    }
    for (int i = 0; i < 1000; ++i) {
        SceneNode& node = world.createNode("walker", parent);
        Tweens::movePath(node, {{float(i), 0, 5}, {float(i), 0, 50}, {0, 0, 0}}, 1e6f);
    }
    TweenManager& tweens = world.tweens();
    for (auto _ : state)
        tweens.update(1.0f / 60);
    state.SetItemsProcessed(state.iterations() * 1000);
}
BENCHMARK(BM_PathTweenAtDepth)->Arg(0)->Arg(1)->Arg(3);

// Destroying 50 nodes that each have a tween while 10,000 other tweens run. The time is that of the
// 50 destroy calls; making the nodes and deleting them at the frame's end are left out.
void BM_Destroy50NodesAmong10kTweens(benchmark::State& state) {
    World world;
    for (int i = 0; i < 10000; ++i) {
        SceneNode& node = world.createNode("busy");
        Tweens::move(node, Vec3(float(i), 1, 2), 1e9f);
    }
    std::vector<SceneNode*> doomed;
    for (auto _ : state) {
        state.PauseTiming();
        doomed.clear();
        for (int i = 0; i < 50; ++i) {
            SceneNode& node = world.createNode("doomed");
            world.createNode("child", &node);
            Tweens::scale(node, 2.0f, 1e9f);
            doomed.push_back(&node);
        }
        state.ResumeTiming();
        for (SceneNode* node : doomed)
            world.destroy(*node);
        state.PauseTiming();
        world.frame(1.0f / 60);
        state.ResumeTiming();
    }
}
BENCHMARK(BM_Destroy50NodesAmong10kTweens)->Unit(benchmark::kMicrosecond);

} // namespace
} // namespace sk
