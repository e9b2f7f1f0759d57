#pragma once
// A half-line in world space: where it starts and the way it points.

#include "engine/core/Math.h"

namespace sk {

struct Ray {
    Vec3 origin{0};
    // Need not be normalized for a ray cast; distances are measured in world units all the same.
    Vec3 direction{0, 0, 1};
};

} // namespace sk
