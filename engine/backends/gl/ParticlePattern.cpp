#include "engine/backends/gl/ParticlePattern.h"

#include <algorithm>
#include <cmath>

namespace sk {

ParticlePattern::Particle ParticlePattern::at(int index, int count, float age, float speed, float size,
                                              float duration) {
    count = std::max(count, 1);
    // Directions spread evenly over the upper part of a sphere by the golden angle, so no two overlap
    // and no random state is needed.
    const float t = (float(index) + 0.5f) / float(count);
    const float up = 0.25f + 0.75f * t;
    const float around = std::sqrt(std::max(0.0f, 1 - up * up));
    const float angle = float(index) * 2.3999632f;
    const Vec3 direction(around * std::cos(angle), up, around * std::sin(angle));
    // Some go faster than others; all fall under a light gravity.
    const float fraction = float(index) * 0.6180340f;
    const float pace = 0.55f + 0.45f * (fraction - std::floor(fraction));
    const float gravity = 0.8f * speed;
    const float life = duration > 0 ? std::clamp(age / duration, 0.0f, 1.0f) : 1.0f;
    Particle p;
    p.offset = direction * (speed * pace * age) - Vec3(0, 0.5f * gravity * age * age, 0);
    p.size = size * (1.0f - 0.6f * life);
    return p;
}

} // namespace sk
