/*
 * Plays the kill harness on a fresh temporary folder and turns its figures into test results: a
 * printed summary, a failure for each problem line, then checks on losses and kills. The number of
 * rounds and the seed come from the environment, or are 30 and 1 when the variables are unset.
 */
#include "tests/kill/KillHarness.h"

#include "tests/data/TempDir.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <iostream>

namespace sk {
namespace {

// A short form for every test run; scripts/kill-test runs the long one (SK_KILL_RUNS, SK_KILL_SEED).
TEST(KillTest, AKilledGameLosesNothingItStored) {
    const char* runsText = std::getenv("SK_KILL_RUNS");
    const char* seedText = std::getenv("SK_KILL_SEED");
    const int runs = runsText ? std::atoi(runsText) : 30;
    const uint64_t seed = seedText ? std::strtoull(seedText, nullptr, 10) : 1;
    test::TempDir dir;
    ASSERT_FALSE(dir.path().empty());
    test::KillHarness harness(SK_GAME_PROGRAM, dir.path(), seed);
    const auto figures = harness.run(runs);
    std::cout << "kill test: runs " << figures.runs << ", kills " << figures.kills << ", losses "
              << figures.losses << " (" << figures.midway << " of the kills while the game ran; seed " << seed
              << ")\n";
    // ADD_FAILURE records and carries on, so one run shows all the problem lines.
    for (const std::string& problem : figures.problems)
        ADD_FAILURE() << problem;
    EXPECT_EQ(figures.losses, 0);
    EXPECT_EQ(figures.kills, figures.runs) << "every game was killed, none ended on its own";
}

} // namespace
} // namespace sk
