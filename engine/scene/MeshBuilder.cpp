/*
 * Turns unit pieces into one growing list of vertices and indices. Each piece multiplies the frame
 * by its own placement and works out its placed corners. Single-coloured pieces go through
 * flatTriangle and flatQuad, which take the normal from the winding and give each face its own
 * vertices, so corner order decides which way a face looks. The soft pieces share vertices
 * instead, so that their colours blend. build then hands the mesh over with its bounds.
 */
#include "engine/scene/MeshBuilder.h"

#include <algorithm>
#include <cmath>
#include <glm/gtc/matrix_transform.hpp>
#include <limits>
#include <numbers>

namespace sk {

namespace {

constexpr float pi = std::numbers::pi_v<float>;

// Set once at start-up, before anything is built (setKeepGeometry).
bool keepGeometry = true;

Vec3 apply(const Mat4& m, Vec3 p) {
    return Vec3(m * Vec4(p, 1));
}

} // namespace

// The product acts from right to left: with position (5, 0, 0), scale 2 and no turn, a corner at x
// = 0.5 goes to 1 and then to 6.
Mat4 MeshBuilder::place(Vec3 position, Vec3 scale, Vec3 euler) {
    return glm::translate(Mat4(1), position) * glm::mat4_cast(quatFromEuler(euler)) *
           glm::scale(Mat4(1), scale);
}

uint16_t MeshBuilder::vertex(Vec3 p, Vec3 n, Rgba c) {
    const auto index = uint16_t(mesh_.vertexCount());
    mesh_.vertices.insert(mesh_.vertices.end(), {p.x, p.y, p.z, n.x, n.y, n.z, c.r, c.g, c.b, c.a});
    return index;
}

// The negated comparison also turns away a NaN length. The other test keeps indices within 16
// bits: with 65532 vertices a triangle still fits, with 65533 it is left out and the caller is not
// told.
void MeshBuilder::flatTriangle(Vec3 a, Vec3 b, Vec3 c, Rgba color) {
    const Vec3 cross = glm::cross(b - a, c - a);
    const float length = glm::length(cross);
    // A piece squashed flat to nothing has faces of no area: nothing to draw, no normal to give.
    if (!(length > 1e-12f) || mesh_.vertexCount() + 3 > std::numeric_limits<uint16_t>::max())
        return;
    const Vec3 n = cross / length;
    const uint16_t i = vertex(a, n, color);
    vertex(b, n, color);
    vertex(c, n, color);
    mesh_.indices.insert(mesh_.indices.end(), {i, uint16_t(i + 1), uint16_t(i + 2)});
}

void MeshBuilder::flatQuad(Vec3 a, Vec3 b, Vec3 c, Vec3 d, Rgba color) {
    // Adding both halves' cross products still gives a normal when one half has no area. For a
    // unit square each is 1 long, so the sum is 2 and the division brings it back to 1.
    const Vec3 cross = glm::cross(b - a, c - a) + glm::cross(c - a, d - a);
    const float length = glm::length(cross);
    if (!(length > 1e-12f) || mesh_.vertexCount() + 4 > std::numeric_limits<uint16_t>::max())
        return;
    const Vec3 n = cross / length;
    const uint16_t i = vertex(a, n, color);
    vertex(b, n, color);
    vertex(c, n, color);
    vertex(d, n, color);
    mesh_.indices.insert(mesh_.indices.end(),
                         {i, uint16_t(i + 1), uint16_t(i + 2), i, uint16_t(i + 2), uint16_t(i + 3)});
}

void MeshBuilder::box(const Mat4& given, Rgba color) {
    const Mat4 m = frame_ * given;
    // Corner k has x, y, z at +0.5 where bits 0, 1, 2 of k are set.
    Vec3 p[8];
    for (int k = 0; k < 8; ++k)
        p[k] = apply(m, Vec3(k & 1 ? 0.5f : -0.5f, k & 2 ? 0.5f : -0.5f, k & 4 ? 0.5f : -0.5f));
    // Each face's corners, turning so that the cross product points out of the box.
    flatQuad(p[1], p[3], p[7], p[5], color); // +x
    flatQuad(p[0], p[4], p[6], p[2], color); // -x
    flatQuad(p[2], p[6], p[7], p[3], color); // +y
    flatQuad(p[0], p[1], p[5], p[4], color); // -y
    flatQuad(p[4], p[5], p[7], p[6], color); // +z
    flatQuad(p[0], p[2], p[3], p[1], color); // -z
}

// A topScale of zero or less takes the cone path: each side is one triangle to the top centre, and
// the top cap is left out.
void MeshBuilder::cylinder(const Mat4& given, Rgba color, int sides, float topScale) {
    const Mat4 m = frame_ * given;
    sides = std::max(sides, 3);
    std::vector<Vec3> low(static_cast<size_t>(sides)), high(static_cast<size_t>(sides));
    for (int i = 0; i < sides; ++i) {
        const float a = 2 * pi * float(i) / float(sides);
        const Vec2 d(std::cos(a) * 0.5f, std::sin(a) * 0.5f);
        low[size_t(i)] = apply(m, Vec3(d.x, -0.5f, d.y));
        high[size_t(i)] = apply(m, Vec3(d.x * topScale, 0.5f, d.y * topScale));
    }
    const Vec3 bottom = apply(m, Vec3(0, -0.5f, 0)), top = apply(m, Vec3(0, 0.5f, 0));
    for (int i = 0; i < sides; ++i) {
        const size_t j = size_t(i), k = size_t((i + 1) % sides);
        // The angle grows from +x towards +z: lower, upper, next upper turns outward.
        if (topScale > 0)
            flatQuad(low[j], high[j], high[k], low[k], color);
        else
            flatTriangle(low[j], top, low[k], color);
        flatTriangle(bottom, low[j], low[k], color);
        if (topScale > 0)
            flatTriangle(top, high[k], high[j], color);
    }
}

void MeshBuilder::sphere(const Mat4& given, Rgba color, int rings, int sides) {
    const Mat4 m = frame_ * given;
    rings = std::max(rings, 2);
    sides = std::max(sides, 3);
    // Rings run from the bottom pole to the top one: with 4 rings, ring 1 lies at -45 degrees, so
    // y = -0.354 and r = 0.354. The remainder gives the last side exactly the first side's points,
    // leaving no crack at the seam.
    auto at = [&](int ring, int side) {
        const float lat = -pi / 2 + pi * float(ring) / float(rings);
        const float lon = 2 * pi * float(side % sides) / float(sides);
        const float r = std::cos(lat) * 0.5f;
        return apply(m, Vec3(std::cos(lon) * r, std::sin(lat) * 0.5f, std::sin(lon) * r));
    };
    for (int j = 0; j < rings; ++j)
        for (int i = 0; i < sides; ++i) {
            // In the lowest band a and d both fall on the pole, in the highest b and c do, so
            // those bands need one triangle per side.
            const Vec3 a = at(j, i), b = at(j + 1, i), c = at(j + 1, i + 1), d = at(j, i + 1);
            if (j == 0)
                flatTriangle(a, b, c, color);
            else if (j == rings - 1)
                flatTriangle(a, b, d, color);
            else
                flatQuad(a, b, c, d, color);
        }
}

void MeshBuilder::prism(const Mat4& given, const std::vector<Vec2>& outline, Rgba color) {
    const Mat4 m = frame_ * given;
    if (outline.size() < 3)
        return;
    // Fanning from the z axis instead of from a corner lets a dented outline fill correctly, as
    // long as each edge can be seen from the origin.
    const Vec3 front = apply(m, Vec3(0, 0, -0.5f)), back = apply(m, Vec3(0, 0, 0.5f));
    const size_t n = outline.size();
    for (size_t i = 0; i < n; ++i) {
        const Vec2 p = outline[i], q = outline[(i + 1) % n];
        const Vec3 pf = apply(m, Vec3(p, -0.5f)), qf = apply(m, Vec3(q, -0.5f));
        const Vec3 pb = apply(m, Vec3(p, 0.5f)), qb = apply(m, Vec3(q, 0.5f));
        // Fans from the centre for both faces, and the rim between them.
        flatTriangle(back, pb, qb, color);
        // The front looks towards -z, so q comes before p to reverse the turn.
        flatTriangle(front, qf, pf, color);
        flatQuad(pf, qf, qb, pb, color);
    }
}

void MeshBuilder::softDisc(const Mat4& given, Rgba centre, Rgba rim, int sides) {
    const Mat4 m = frame_ * given;
    sides = std::max(sides, 3);
    // A w of 0 leaves the translation out of the direction. The y scale must not be zero even
    // though the disc is flat, or there is nothing to normalise.
    const Vec3 up = glm::normalize(Vec3(m * Vec4(0, 1, 0, 0)));
    const uint16_t c = vertex(apply(m, Vec3(0)), up, centre);
    for (int i = 0; i < sides; ++i) {
        const float a = 2 * pi * float(i) / float(sides);
        vertex(apply(m, Vec3(std::cos(a) * 0.5f, 0, std::sin(a) * 0.5f)), up, rim);
    }
    // With c = 0 and 8 sides the last triangle is 0, 1, 8. The next corner comes first so that the
    // face looks up.
    for (int i = 0; i < sides; ++i)
        mesh_.indices.insert(mesh_.indices.end(),
                             {c, uint16_t(c + 1 + (i + 1) % sides), uint16_t(c + 1 + i)});
}

void MeshBuilder::softRect(const Mat4& given, Rgba inner, Rgba rim, float core) {
    const Mat4 m = frame_ * given;
    const Vec3 up = glm::normalize(Vec3(m * Vec4(0, 1, 0, 0)));
    // A core of 0.6 puts the grid lines at -0.5, -0.3, 0.3 and 0.5; a core of 1 leaves the fade no
    // width.
    const float h = 0.5f * std::clamp(core, 0.0f, 1.0f);
    // A 4 x 4 grid of corners: the outer ring at the edge in the rim colour, the inner four in `inner`.
    const float at[4] = {-0.5f, -h, h, 0.5f};
    const auto first = uint16_t(mesh_.vertexCount());
    for (int z = 0; z < 4; ++z)
        for (int x = 0; x < 4; ++x) {
            const bool middle = (x == 1 || x == 2) && (z == 1 || z == 2);
            vertex(apply(m, Vec3(at[x], 0, at[z])), up, middle ? inner : rim);
        }
    for (int z = 0; z < 3; ++z)
        for (int x = 0; x < 3; ++x) {
            const auto a = uint16_t(first + z * 4 + x), b = uint16_t(a + 4), c = uint16_t(b + 1),
                       d = uint16_t(a + 1);
            // +z then +x turns about +y the way the box's top face does.
            mesh_.indices.insert(mesh_.indices.end(), {a, b, c, a, c, d});
        }
}

void MeshBuilder::quad(const Mat4& given, Rgba color) {
    const Mat4 m = frame_ * given;
    flatQuad(apply(m, Vec3(-0.5f, 0, -0.5f)), apply(m, Vec3(-0.5f, 0, 0.5f)), apply(m, Vec3(0.5f, 0, 0.5f)),
             apply(m, Vec3(0.5f, 0, -0.5f)), color);
}

MeshPtr MeshBuilder::build(std::string name) {
    auto mesh = std::make_shared<Mesh>(std::move(mesh_));
    mesh_ = Mesh();
    // Kept for the life of the game: without the room the builder grew into.
    mesh->vertices.shrink_to_fit();
    mesh->indices.shrink_to_fit();
    mesh->name = std::move(name);
    if (mesh->vertexCount() > 0) {
        // The low end starts at the largest float and the high end at its negative, so the first
        // vertex replaces both. An empty mesh skips this and keeps zero bounds.
        Vec3 lo(std::numeric_limits<float>::max()), hi(-std::numeric_limits<float>::max());
        for (size_t i = 0; i < mesh->vertexCount(); ++i) {
            const Vec3 p(mesh->vertices[i * Mesh::floatsPerVertex],
                         mesh->vertices[i * Mesh::floatsPerVertex + 1],
                         mesh->vertices[i * Mesh::floatsPerVertex + 2]);
            lo = glm::min(lo, p);
            hi = glm::max(hi, p);
        }
        mesh->boundsMin = lo;
        mesh->boundsMax = hi;
    }
    // Must come after the bounds, which are read from these vertices.
    if (!keepGeometry) {
        mesh->vertices = {};
        mesh->indices = {};
    }
    return mesh;
}

void MeshBuilder::setKeepGeometry(bool keep) {
    keepGeometry = keep;
}

bool MeshBuilder::keepsGeometry() {
    return keepGeometry;
}

} // namespace sk
