/*
 * Shrinks a one-byte-a-texel picture to its next mip level with integer averages; passing each
 * result back in with its halved size leads down to 1 x 1.
 */
#include "engine/backends/gl/MipChain.h"

#include <algorithm>

namespace sk {

std::vector<uint8_t> MipChain::halve(const std::vector<uint8_t>& pixels, int width, int height) {
    if (width <= 0 || height <= 0 || pixels.size() < size_t(width) * size_t(height))
        return {};
    const int w = std::max(1, width / 2), h = std::max(1, height / 2);
    std::vector<uint8_t> out(size_t(w) * size_t(h));
    // The clamp covers a side of 1, where 2 * x + 1 would pass the end.
    auto at = [&](int x, int y) {
        return unsigned(
            pixels[size_t(std::min(y, height - 1)) * size_t(width) + size_t(std::min(x, width - 1))]);
    };
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            const unsigned sum =
                at(2 * x, 2 * y) + at(2 * x + 1, 2 * y) + at(2 * x, 2 * y + 1) + at(2 * x + 1, 2 * y + 1);
            // Adding 2 rounds to nearest: 0, 0, 1, 1 gives 1, not 0.
            out[size_t(y) * size_t(w) + size_t(x)] = uint8_t((sum + 2) / 4);
        }
    return out;
}

} // namespace sk
