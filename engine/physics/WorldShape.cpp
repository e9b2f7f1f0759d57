/*
 * Builds world-space boxes and spheres and answers two questions about them: whether two touch,
 * and how far along a ray one is entered. The factories fill in the bounds that every overlap test
 * reads first, so a shape whose fields are changed by hand must have its bounds changed too. Pairs
 * that pass the bounds test go to the exact test for their kinds.
 */
#include "engine/physics/WorldShape.h"

#include <algorithm>
#include <cmath>

namespace sk {

namespace {

// Keeps edge-on-edge tests of nearly parallel boxes from reporting a false separation.
constexpr float parallelSlack = 1e-6f;

// Looks for an axis on which the boxes' projections leave a gap. On each one, the distance between
// the centres is compared with the sum of both half-extents, `ra` and `rb`.
bool boxBox(const WorldShape& a, const WorldShape& b) {
    // Separating axes: the three faces of each box and the nine edge-pair cross products, with
    // every quantity taken in a's frame.
    float r[3][3];
    float absR[3][3];
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j) {
            r[i][j] = glm::dot(a.axes[i], b.axes[j]);
            absR[i][j] = std::abs(r[i][j]) + parallelSlack;
        }
    const Vec3 d = b.center - a.center;
    const float t[3] = {glm::dot(d, a.axes[0]), glm::dot(d, a.axes[1]), glm::dot(d, a.axes[2])};
    const Vec3& ea = a.halfSize;
    const Vec3& eb = b.halfSize;

    for (int i = 0; i < 3; ++i) {
        const float ra = ea[i];
        // A box of half size 1 turned 45 degrees about z reaches 0.707 + 0.707 = 1.414 along a's x
        // axis, so against an equal unturned box the gap opens past 2.414.
        const float rb = eb[0] * absR[i][0] + eb[1] * absR[i][1] + eb[2] * absR[i][2];
        if (std::abs(t[i]) > ra + rb)
            return false;
    }
    for (int j = 0; j < 3; ++j) {
        const float ra = ea[0] * absR[0][j] + ea[1] * absR[1][j] + ea[2] * absR[2][j];
        const float rb = eb[j];
        if (std::abs(t[0] * r[0][j] + t[1] * r[1][j] + t[2] * r[2][j]) > ra + rb)
            return false;
    }
    for (int i = 0; i < 3; ++i) {
        const int i1 = (i + 1) % 3;
        const int i2 = (i + 2) % 3;
        for (int j = 0; j < 3; ++j) {
            const int j1 = (j + 1) % 3;
            const int j2 = (j + 2) % 3;
            const float ra = ea[i1] * absR[i2][j] + ea[i2] * absR[i1][j];
            const float rb = eb[j1] * absR[i][j2] + eb[j2] * absR[i][j1];
            // The axis is a's i-th crossed with b's j-th. In a's frame one component of it is
            // zero, which leaves two products here and two terms in each extent.
            if (std::abs(t[i2] * r[i1][j] - t[i1] * r[i2][j]) > ra + rb)
                return false;
        }
    }
    // For convex boxes these fifteen axes are enough, so finding no gap proves contact.
    return true;
}

bool sphereBox(const WorldShape& s, const WorldShape& b) {
    // The box point nearest the sphere's centre, found axis by axis.
    const Vec3 d = s.center - b.center;
    Vec3 nearest = b.center;
    for (int i = 0; i < 3; ++i)
        nearest += std::clamp(glm::dot(d, b.axes[i]), -b.halfSize[i], b.halfSize[i]) * b.axes[i];
    // A centre inside the box is its own nearest point, so the gap is zero and the test passes.
    const Vec3 gap = s.center - nearest;
    return glm::dot(gap, gap) <= s.radius * s.radius;
}

bool sphereSphere(const WorldShape& a, const WorldShape& b) {
    const Vec3 d = a.center - b.center;
    const float reach = a.radius + b.radius;
    return glm::dot(d, d) <= reach * reach;
}

} // namespace

WorldShape WorldShape::box(Vec3 center, const Vec3 (&axes)[3], Vec3 halfSize) {
    WorldShape s;
    s.kind = Kind::Box;
    s.center = center;
    // A negative half size would turn the clamp range in `sphereBox` and the slabs in `raycast`
    // inside out.
    s.halfSize = glm::abs(halfSize);
    Vec3 reach{0};
    for (int i = 0; i < 3; ++i) {
        s.axes[i] = axes[i];
        reach += glm::abs(axes[i]) * s.halfSize[i];
    }
    s.radius = glm::length(s.halfSize);
    s.boundsMin = center - reach;
    s.boundsMax = center + reach;
    return s;
}

WorldShape WorldShape::sphere(Vec3 center, float radius) {
    WorldShape s;
    s.kind = Kind::Sphere;
    s.center = center;
    s.radius = std::abs(radius);
    s.boundsMin = center - Vec3(s.radius);
    s.boundsMax = center + Vec3(s.radius);
    return s;
}

bool WorldShape::boundsOverlap(const WorldShape& o) const {
    // Written so that a NaN anywhere reads as apart.
    return boundsMin.x <= o.boundsMax.x && o.boundsMin.x <= boundsMax.x && boundsMin.y <= o.boundsMax.y &&
           o.boundsMin.y <= boundsMax.y && boundsMin.z <= o.boundsMax.z && o.boundsMin.z <= boundsMax.z;
}

bool WorldShape::overlaps(const WorldShape& other) const {
    if (!boundsOverlap(other))
        return false;
    if (kind == Kind::Box && other.kind == Kind::Box)
        return boxBox(*this, other);
    if (kind == Kind::Sphere && other.kind == Kind::Sphere)
        return sphereSphere(*this, other);
    return kind == Kind::Sphere ? sphereBox(*this, other) : sphereBox(other, *this);
}

float WorldShape::raycast(Vec3 origin, Vec3 direction, float maxDistance) const {
    // Written as a negation so that a NaN distance is a miss too.
    if (!(maxDistance >= 0))
        return -1;
    if (kind == Kind::Sphere) {
        const Vec3 m = origin - center;
        const float b = glm::dot(m, direction);
        const float c = glm::dot(m, m) - radius * radius;
        if (c <= 0)
            return 0; // starts inside
        if (b > 0)
            return -1; // outside and pointing away
        // Solves t² + 2bt + c = 0 for a unit direction. From 5 units before the centre of a sphere
        // of radius 1: b = -5, c = 24, disc = 1, so t = 5 - 1 = 4.
        const float disc = b * b - c;
        if (!(disc >= 0))
            return -1;
        const float t = -b - std::sqrt(disc);
        return t <= maxDistance ? t : -1;
    }
    // Slabs in the box's own frame.
    float enter = 0;
    // Starting from the range 0 to `maxDistance` makes an origin inside the box return 0 and an
    // entry beyond the limit a miss.
    float leave = maxDistance;
    const Vec3 rel = origin - center;
    for (int i = 0; i < 3; ++i) {
        const float o = glm::dot(rel, axes[i]);
        const float d = glm::dot(direction, axes[i]);
        const float h = halfSize[i];
        if (std::abs(d) < 1e-12f) {
            if (!(std::abs(o) <= h))
                return -1; // parallel to this slab and outside it
            continue;
        }
        float t0 = (-h - o) / d;
        float t1 = (h - o) / d;
        if (t0 > t1)
            std::swap(t0, t1);
        enter = std::max(enter, t0);
        leave = std::min(leave, t1);
        if (!(enter <= leave))
            return -1;
    }
    return enter;
}

} // namespace sk
