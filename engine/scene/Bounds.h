#pragma once
// An axis-aligned box in world space.

#include "engine/core/Math.h"

namespace sk {

struct Bounds {
    Vec3 center{0};
    Vec3 extents{0}; // half sizes
    Vec3 min() const { return center - extents; }
    Vec3 max() const { return center + extents; }
};

} // namespace sk
