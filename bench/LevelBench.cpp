#include "bench/AllocationCounter.h"
#include "bench/BusiestLevel.h"
#include "engine/core/ObjectArena.h"
#include "engine/physics/PhysicsWorld.h"
#include "level/LevelPC.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <vector>

namespace sk {
namespace {

constexpr float frameSeconds = 1.0f / 60;
constexpr int tapEveryFrames = 6;

void runFrame(BusiestLevel& scene, long index) {
    if (index % tapEveryFrames == 0)
        scene.play();
    scene.world().frame(frameSeconds);
}

// One simulated frame of the busiest level once it runs: customers walking with path tweens and
// look-at, bubbles following them on the HUD, coins flying to the counter. Each frame is timed on its
// own (the benchmark's time is their mean); the taps between frames are not counted. Allocations are
// those of the frames alone.
void BM_BusiestLevelFrame(benchmark::State& state) {
    BusiestLevel scene(uint64_t(state.range(0)));
    long index = 0;
    // A minute of play first, so customers come, sit, pay and leave all through the measured frames.
    for (; index < 60 * 60; ++index)
        runFrame(scene, index);

    std::vector<double> micros;
    micros.reserve(size_t(state.max_iterations));
    uint64_t allocations = 0;
    uint64_t framesAllocating = 0;
    // The level's customer pool grows until as many customers are alive as ever will be (a little over
    // two minutes into this level); what allocates after that is what a long session pays.
    const long steadyFrom = 3 * 60 * 60;
    uint64_t steadyAllocations = 0;
    // The arenas' chunks come from mapped regions, which the counter does not see: their growth is
    // counted apart.
    const auto arenaBytes = [] {
        return ObjectArena::reservedBytes(ObjectArena::Nodes) +
               ObjectArena::reservedBytes(ObjectArena::Components) +
               ObjectArena::reservedBytes(ObjectArena::Tweens);
    };
    size_t arenaAtSteady = 0;
    size_t customers = 0;
    using Clock = std::chrono::steady_clock;
    for (auto _ : state) {
        if (index % tapEveryFrames == 0)
            scene.play();
        if (index == steadyFrom)
            arenaAtSteady = arenaBytes();
        const uint64_t before = AllocationCounter::count();
        const auto start = Clock::now();
        scene.world().frame(frameSeconds);
        const auto end = Clock::now();
        const uint64_t made = AllocationCounter::count() - before;
        allocations += made;
        framesAllocating += made > 0 ? 1 : 0;
        if (index >= steadyFrom)
            steadyAllocations += made;
        const double seconds = std::chrono::duration<double>(end - start).count();
        state.SetIterationTime(seconds);
        micros.push_back(seconds * 1e6);
        customers += scene.customerCount();
        ++index;
    }
    std::sort(micros.begin(), micros.end());
    const auto at = [&](double q) {
        return micros[std::min(micros.size() - 1, size_t(q * double(micros.size())))];
    };
    const double frames = double(micros.size());
    double sum = 0;
    for (double m : micros)
        sum += m;
    state.counters["min_us"] = micros.front();
    state.counters["median_us"] = at(0.5);
    state.counters["p99_us"] = at(0.99);
    state.counters["max_us"] = micros.back();
    state.counters["x_realtime"] = frameSeconds * 1e6 / (sum / frames);
    state.counters["allocs_per_frame"] = double(allocations) / frames;
    state.counters["frames_allocating_pct"] = 100.0 * double(framesAllocating) / frames;
    state.counters["allocs_after_3min"] = double(steadyAllocations);
    state.counters["arena_growth_after_3min_kb"] = double(arenaBytes() - arenaAtSteady) / 1024;
    state.counters["customers"] = double(customers) / frames;
    state.counters["nodes"] = double(scene.world().nodeCount());
    state.counters["volumes"] = double(scene.world().physics().volumeCount());
    state.counters["contacts"] = double(scene.world().physics().contactCount());
    // The same run gives the same count: a check that a change to the engine left the game as it was.
    if (const LevelPC* level = scene.level())
        state.counters["served"] = double(level->state().currentPersonCount_FinishedToilet);
}
BENCHMARK(BM_BusiestLevelFrame)
    ->Arg(1)
    ->Iterations(60 * 60 * 3)
    ->UseManualTime()
    ->Unit(benchmark::kMicrosecond);

} // namespace
} // namespace sk
