#pragma once
// The one seedable uniform source behind every random draw, so a seed reproduces a run.

#include <cstddef>
#include <cstdint>

namespace sk {

class Random {
  public:
    // A fixed default seed: tests and automated runs repeat exactly. Programs that play for real seed
    // from entropySeed() (or from a seed given to them, to replay a run).
    explicit Random(uint64_t seed = 0x5EED5EEDull) { setSeed(seed); }
    void setSeed(uint64_t seed);
    // A seed that differs between runs and devices: the system's entropy and clocks.
    static uint64_t entropySeed();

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
