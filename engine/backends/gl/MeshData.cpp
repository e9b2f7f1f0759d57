#include "engine/backends/gl/MeshData.h"

#include <cmath>
#include <numbers>

namespace sk {

namespace {

constexpr float pi = std::numbers::pi_v<float>;

struct Builder {
    MeshData mesh;

    uint16_t vertex(Vec3 p, Vec3 n) {
        const auto index = uint16_t(mesh.vertexCount());
        mesh.vertices.insert(mesh.vertices.end(), {p.x, p.y, p.z, n.x, n.y, n.z});
        return index;
    }
    void triangle(uint16_t a, uint16_t b, uint16_t c) { mesh.indices.insert(mesh.indices.end(), {a, b, c}); }
    // A quad a-b-c-d going clockwise as seen from outside (the order cross(b - a, c - a) outward needs).
    void quad(uint16_t a, uint16_t b, uint16_t c, uint16_t d) {
        triangle(a, b, c);
        triangle(a, c, d);
    }

    // A flat face with normal n, spanned by u and v (u x v = n), centred at c, half sizes 0.5.
    void face(Vec3 c, Vec3 u, Vec3 v, Vec3 n) {
        const uint16_t a = vertex(c - 0.5f * u - 0.5f * v, n);
        const uint16_t b = vertex(c - 0.5f * u + 0.5f * v, n);
        const uint16_t d = vertex(c + 0.5f * u + 0.5f * v, n);
        const uint16_t e = vertex(c + 0.5f * u - 0.5f * v, n);
        // With u x v = n, the order a (-u -v), e (+u -v), d (+u +v) turns positively about n.
        quad(a, e, d, b);
    }

    // A ring of vertices at height y with radius r around the y axis; normals from `normalAt`.
    template <class NormalFn>
    uint16_t ring(float y, float r, int segments, NormalFn normalAt) {
        const auto first = uint16_t(mesh.vertexCount());
        for (int i = 0; i <= segments; ++i) {
            const float a = 2 * pi * float(i) / float(segments);
            const Vec3 dir(std::cos(a), 0, std::sin(a));
            vertex(Vec3(dir.x * r, y, dir.z * r), normalAt(dir));
        }
        return first;
    }
    // Joins two rings of `segments` + 1 vertices, `lower` below `upper`, with outward faces.
    void joinRings(uint16_t lower, uint16_t upper, int segments) {
        for (int i = 0; i < segments; ++i) {
            const auto l0 = uint16_t(lower + i), l1 = uint16_t(lower + i + 1);
            const auto u0 = uint16_t(upper + i), u1 = uint16_t(upper + i + 1);
            // Angle grows from +x towards +z; outward from the axis, lower-upper-next turns outward.
            triangle(l0, u0, u1);
            triangle(l0, u1, l1);
        }
    }
    // A flat disc at height y facing up (+1) or down (-1).
    void cap(float y, float r, int segments, float facing) {
        const Vec3 n(0, facing, 0);
        const uint16_t centre = vertex(Vec3(0, y, 0), n);
        const uint16_t first = ring(y, r, segments, [&](Vec3) { return n; });
        for (int i = 0; i < segments; ++i) {
            const auto a = uint16_t(first + i), b = uint16_t(first + i + 1);
            if (facing > 0)
                triangle(centre, b, a);
            else
                triangle(centre, a, b);
        }
    }
    // Rings of a sphere of radius r centred at (0, centreY, 0), from latitude lat0 to lat1 (radians,
    // -pi/2 is the bottom pole), joined.
    void sphereBand(float centreY, float r, float lat0, float lat1, int rings, int segments) {
        uint16_t previous = 0;
        for (int j = 0; j <= rings; ++j) {
            const float lat = lat0 + (lat1 - lat0) * float(j) / float(rings);
            const float y = std::sin(lat), rr = std::cos(lat);
            const uint16_t current = ring(centreY + r * y, r * rr, segments, [&](Vec3 dir) {
                return glm::normalize(Vec3(dir.x * rr, y, dir.z * rr));
            });
            if (j > 0)
                joinRings(previous, current, segments);
            previous = current;
        }
    }
};

constexpr int segments = 24;

} // namespace

MeshData MeshData::build(MeshShape shape) {
    Builder b;
    switch (shape) {
    case MeshShape::Box:
        b.face(Vec3(0.5f, 0, 0), Vec3(0, 1, 0), Vec3(0, 0, 1), Vec3(1, 0, 0));
        b.face(Vec3(-0.5f, 0, 0), Vec3(0, 0, 1), Vec3(0, 1, 0), Vec3(-1, 0, 0));
        b.face(Vec3(0, 0.5f, 0), Vec3(0, 0, 1), Vec3(1, 0, 0), Vec3(0, 1, 0));
        b.face(Vec3(0, -0.5f, 0), Vec3(1, 0, 0), Vec3(0, 0, 1), Vec3(0, -1, 0));
        b.face(Vec3(0, 0, 0.5f), Vec3(1, 0, 0), Vec3(0, 1, 0), Vec3(0, 0, 1));
        b.face(Vec3(0, 0, -0.5f), Vec3(0, 1, 0), Vec3(1, 0, 0), Vec3(0, 0, -1));
        break;
    case MeshShape::Plane:
        b.face(Vec3(0), Vec3(0, 0, 1), Vec3(1, 0, 0), Vec3(0, 1, 0));
        break;
    case MeshShape::Sphere:
        b.sphereBand(0, 0.5f, -pi / 2, pi / 2, 16, segments);
        break;
    case MeshShape::Cylinder: {
        const uint16_t lower = b.ring(-1, 0.5f, segments, [](Vec3 dir) { return dir; });
        const uint16_t upper = b.ring(1, 0.5f, segments, [](Vec3 dir) { return dir; });
        b.joinRings(lower, upper, segments);
        b.cap(1, 0.5f, segments, 1);
        b.cap(-1, 0.5f, segments, -1);
        break;
    }
    case MeshShape::Capsule: {
        b.sphereBand(-0.5f, 0.5f, -pi / 2, 0, 8, segments);
        const uint16_t lower = b.ring(-0.5f, 0.5f, segments, [](Vec3 dir) { return dir; });
        const uint16_t upper = b.ring(0.5f, 0.5f, segments, [](Vec3 dir) { return dir; });
        b.joinRings(lower, upper, segments);
        b.sphereBand(0.5f, 0.5f, 0, pi / 2, 8, segments);
        break;
    }
    }
    return std::move(b.mesh);
}

} // namespace sk
