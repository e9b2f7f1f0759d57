#pragma once
// The smaller pictures of a single-channel texture, made on the CPU: the driver's own mipmap making
// compiles a program of its own on the software rasterizer, which costs more than the launch can spare.

#include <cstdint>
#include <vector>

namespace sk {

struct MipChain {
    // The next level down of a width x height picture (one byte a texel, rows packed): half the size
    // each way (at least 1), each texel the rounded mean of the 2 x 2 block above it (edge texels of
    // an odd size repeat).
    static std::vector<uint8_t> halve(const std::vector<uint8_t>& pixels, int width, int height);
};

} // namespace sk
