#include "bench/BusiestLevel.h"
#include "engine/physics/PhysicsWorld.h"
#include "level/LevelPC.h"

#include <benchmark/benchmark.h>

#include <algorithm>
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
    // Far enough apart that no customer, stall or exit of one copy reaches another's.
    constexpr float spacing = 1000;
    for (size_t i = 0; i < copies; ++i)
        levels.push_back(std::make_unique<BusiestLevel>(world, Vec3(spacing * float(i), 0, 0)));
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
    const uint64_t rebuildsBefore = world.physics().staticRebuilds();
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
    double fewest = 0;
    double most = 0;
    for (size_t i = 0; i < levels.size(); ++i) {
        const LevelPC* level = levels[i]->level();
        const double n = level ? double(level->state().currentPersonCount_FinishedToilet) : 0;
        served += n;
        fewest = i == 0 ? n : std::min(fewest, n);
        most = std::max(most, n);
    }
    state.counters["copies"] = double(copies);
    state.counters["mean_us"] = sum / double(frames);
    state.counters["customers"] = customerFrames / double(frames);
    // Mean frame time over mean customers alive.
    state.counters["us_per_customer"] = customerFrames > 0 ? sum / customerFrames : 0;
    state.counters["served"] = served;
    // Each copy plays on its own: a copy that served far more or fewer than the others was reached by
    // another's customers.
    // How often the contact pass had to look at the static volumes again, per simulated second.
    state.counters["static_rebuilds_per_s"] =
        double(world.physics().staticRebuilds() - rebuildsBefore) / (double(frames) * frameSeconds);
    state.counters["served_fewest"] = fewest;
    state.counters["served_most"] = most;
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
