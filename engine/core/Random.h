#pragma once
// The one seedable uniform source behind every random draw, so a seed reproduces a run.

#include <cstddef>
#include <cstdint>

namespace sk {

class Random {
  public:
    explicit Random(uint64_t seed = 0x5EED5EEDull) { setSeed(seed); }
    void setSeed(uint64_t seed);

    // An integer in [minInclusive, maxExclusive); minInclusive when the range is empty.
    int range(int minInclusive, int maxExclusive);
    // A float in [min, max] (both ends reachable).
    float range(float min, float max);
    // An index into a list of `count` items; 0 for an empty list.
    size_t index(size_t count);
    // A float in [0, 1].
    float value();

  private:
    uint64_t next();
    uint64_t s_[4];
};

} // namespace sk
