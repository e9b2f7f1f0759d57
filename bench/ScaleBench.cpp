#include "bench/BusiestLevel.h"
#include "level/LevelPC.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <memory>
#include <vector>

namespace sk {
namespace {

constexpr float frameSeconds = 1.0f / 60;
constexpr int tapEveryFrames = 6;

// K copies of the busiest level in one world, each played as the busiest-level benchmark plays its
// one: the frame's cost per customer alive should stay flat as K grows, since every copy does the same
// work and no pass should grow with the size of the world instead of with what changed.
void BM_ScaleBusiestLevelCopies(benchmark::State& state) {
    const auto copies = size_t(state.range(0));
    World world;
    world.random().setSeed(1);
    std::vector<std::unique_ptr<BusiestLevel>> levels;
    for (size_t i = 0; i < copies; ++i)
        levels.push_back(std::make_unique<BusiestLevel>(world));
    long index = 0;
    const auto runFrame = [&] {
        if (index % tapEveryFrames == 0)
            for (auto& l : levels)
                l->play();
        ++index;
    };
    // A minute of play first, as on the busiest level.
    for (; index < 60 * 60;) {
        runFrame();
        world.frame(frameSeconds);
    }
    using Clock = std::chrono::steady_clock;
    double sum = 0;
    double customerFrames = 0;
    long frames = 0;
    for (auto _ : state) {
        runFrame();
        const auto start = Clock::now();
        world.frame(frameSeconds);
        const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
        state.SetIterationTime(seconds);
        sum += seconds * 1e6;
        size_t customers = 0;
        for (auto& l : levels)
            customers += l->customerCount();
        customerFrames += double(customers);
        ++frames;
    }
    double served = 0;
    for (auto& l : levels)
        if (const LevelPC* level = l->level())
            served += double(level->state().currentPersonCount_FinishedToilet);
    state.counters["copies"] = double(copies);
    state.counters["mean_us"] = sum / double(frames);
    state.counters["customers"] = customerFrames / double(frames);
    // Mean frame time over mean customers alive.
    state.counters["us_per_customer"] = customerFrames > 0 ? sum / customerFrames : 0;
    state.counters["served"] = served;
}
BENCHMARK(BM_ScaleBusiestLevelCopies)
    ->Arg(1)
    ->Arg(2)
    ->Arg(4)
    ->Arg(8)
    ->Iterations(60 * 60 * 3)
    ->UseManualTime()
    ->Unit(benchmark::kMicrosecond);

} // namespace
} // namespace sk
