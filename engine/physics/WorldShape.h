#pragma once
// A volume placed in world space for one query: an oriented box or a sphere, with its world AABB.

#include "engine/core/Math.h"
#include "engine/physics/Ray.h"

namespace sk {

struct WorldShape {
    enum class Kind { Box, Sphere };

    Kind kind = Kind::Box;
    Vec3 center{0};
    // Box only: orthonormal axes and the half size along each.
    Vec3 axes[3] = {Vec3(1, 0, 0), Vec3(0, 1, 0), Vec3(0, 0, 1)};
    Vec3 halfSize{0};
    // A sphere's radius; for a box, that of its bounding sphere.
    float radius = 0;
    // Axis-aligned bounds, the cheap first test.
    Vec3 boundsMin{0};
    Vec3 boundsMax{0};

    static WorldShape box(Vec3 center, const Vec3 (&axes)[3], Vec3 halfSize);
    static WorldShape sphere(Vec3 center, float radius);

    // Touching counts as overlapping.
    bool overlaps(const WorldShape& other) const;
    // The distance along the normalized `direction` at which the ray enters the shape (0 when it
    // starts inside), or a negative value when it misses within `maxDistance`.
    float raycast(Vec3 origin, Vec3 direction, float maxDistance) const;

  private:
    bool boundsOverlap(const WorldShape& other) const;
};

} // namespace sk
