#pragma once
// Where the particles of a burst are: a fixed spray pattern over the burst's age, the same every play.

#include "engine/core/Math.h"

namespace sk {

struct ParticlePattern {
    struct Particle {
        Vec3 offset; // from the effect's node, world units
        float size;  // world units across
    };
    // Particle `index` of `count`, `age` seconds into a burst of `duration` seconds that flies out at
    // `speed` units per second.
    static Particle at(int index, int count, float age, float speed, float size, float duration);
};

} // namespace sk
