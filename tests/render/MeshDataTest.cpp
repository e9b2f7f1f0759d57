#include "engine/backends/gl/MeshData.h"

#include "engine/core/World.h"

#include <gtest/gtest.h>

namespace sk {
namespace {

struct ShapeCase {
    MeshShape shape;
    const char* name;
    bool closed;
};

void PrintTo(const ShapeCase& c, std::ostream* os) {
    *os << c.name;
}

class MeshDataShapes : public ::testing::TestWithParam<ShapeCase> {};

Vec3 position(const MeshData& m, size_t v) {
    return Vec3(m.vertices[v * 6], m.vertices[v * 6 + 1], m.vertices[v * 6 + 2]);
}
Vec3 normal(const MeshData& m, size_t v) {
    return Vec3(m.vertices[v * 6 + 3], m.vertices[v * 6 + 4], m.vertices[v * 6 + 5]);
}

// The drawn shape fills exactly the bounds the engine gives its renderer (ray casts and culling rely
// on them).
TEST_P(MeshDataShapes, FillsTheEnginesUnitBounds) {
    const MeshData mesh = MeshData::build(GetParam().shape);
    ASSERT_GT(mesh.vertexCount(), 0u);
    Vec3 lo(1e9f), hi(-1e9f);
    for (size_t v = 0; v < mesh.vertexCount(); ++v) {
        lo = glm::min(lo, position(mesh, v));
        hi = glm::max(hi, position(mesh, v));
    }
    World world;
    auto& renderer = world.createNode("n").addComponent<MeshRenderer>(GetParam().shape);
    const Bounds b = renderer.worldBounds();
    for (int axis = 0; axis < 3; ++axis) {
        EXPECT_NEAR(lo[axis], b.min()[axis], 1e-5f) << "axis " << axis;
        EXPECT_NEAR(hi[axis], b.max()[axis], 1e-5f) << "axis " << axis;
    }
}

// Culling keeps the faces whose winding turns outward; a face wound the other way would vanish.
TEST_P(MeshDataShapes, EveryTriangleIsWoundOutwardAlongItsNormals) {
    const MeshData mesh = MeshData::build(GetParam().shape);
    ASSERT_EQ(mesh.indices.size() % 3, 0u);
    Vec3 areaSum(0);
    for (size_t t = 0; t < mesh.triangleCount(); ++t) {
        const uint16_t i[3] = {mesh.indices[t * 3], mesh.indices[t * 3 + 1], mesh.indices[t * 3 + 2]};
        for (uint16_t k : i)
            ASSERT_LT(k, mesh.vertexCount());
        const Vec3 a = position(mesh, i[0]), b = position(mesh, i[1]), c = position(mesh, i[2]);
        const Vec3 cross = glm::cross(b - a, c - a);
        areaSum += cross;
        if (glm::length(cross) < 1e-7f)
            continue; // the poles of a sphere give slivers of no area
        const Vec3 n = normal(mesh, i[0]) + normal(mesh, i[1]) + normal(mesh, i[2]);
        EXPECT_GT(glm::dot(cross, n), 0) << "triangle " << t;
    }
    for (size_t v = 0; v < mesh.vertexCount(); ++v)
        ASSERT_NEAR(glm::length(normal(mesh, v)), 1.0f, 1e-4f) << "vertex " << v;
    // A closed surface's oriented areas cancel out; a missing cap or side would leave a remainder.
    if (GetParam().closed) {
        EXPECT_LT(glm::length(areaSum), 1e-3f);
    }
}

INSTANTIATE_TEST_SUITE_P(All, MeshDataShapes,
                         ::testing::Values(ShapeCase{MeshShape::Box, "Box", true},
                                           ShapeCase{MeshShape::Cylinder, "Cylinder", true},
                                           ShapeCase{MeshShape::Sphere, "Sphere", true},
                                           ShapeCase{MeshShape::Capsule, "Capsule", true},
                                           ShapeCase{MeshShape::Plane, "Plane", false}),
                         [](const auto& info) { return std::string(info.param.name); });

} // namespace
} // namespace sk
