/*
 * Checks how a one-channel picture is halved into the next smaller one, and that sizes the pixels
 * cannot fill give an empty result.
 */
#include "engine/backends/gl/MipChain.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

namespace sk {
namespace {

TEST(MipChain, HalvesIntoRoundedMeansOfBlocks) {
    struct Case {
        const char* what;
        int width, height;
        std::vector<uint8_t> pixels, expected;
    };
    // The first row sums to 765, and 765 / 4 = 191.25 gives 191; in the second, 2 / 4 = 0.5 rounds
    // up to 1. A side of one stays one: (100 + 201) / 2 = 150.5 gives 151.
    const Case cases[] = {
        {"2 x 2 to one mean", 2, 2, {0, 255, 255, 255}, {191}},
        {"halves round to nearest", 2, 2, {0, 0, 1, 1}, {1}},
        {"4 x 2 to two", 4, 2, {10, 20, 200, 200, 30, 40, 100, 100}, {25, 150}},
        {"a column keeps one texel across", 1, 2, {100, 201}, {151}},
        {"an odd edge repeats", 3, 1, {0, 100, 255}, {50}},
        {"1 x 1 stays", 1, 1, {77}, {77}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(MipChain::halve(c.pixels, c.width, c.height), c.expected) << c.what;
}

TEST(MipChain, RefusesPicturesSmallerThanTheirSize) {
    EXPECT_TRUE(MipChain::halve({1, 2, 3}, 2, 2).empty());
    EXPECT_TRUE(MipChain::halve({}, 0, 0).empty());
}

} // namespace
} // namespace sk
