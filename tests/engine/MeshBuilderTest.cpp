// Models put together in code: every face turns outward along its normal, the bounds hold the pieces,
// pieces squashed to a point or a line add nothing, and renderers share the model they are given.

#include "engine/scene/MeshBuilder.h"
#include "engine/core/World.h"
#include "engine/scene/MeshRenderer.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>
#include <vector>

namespace sk {
namespace {

// Vertices lie one after another in a flat float array, and a vertex starts with its position.
// There is no range check, so v must be below vertexCount().
Vec3 position(const Mesh& m, size_t v) {
    const float* f = &m.vertices[v * Mesh::floatsPerVertex];
    return Vec3(f[0], f[1], f[2]);
}
Vec3 normal(const Mesh& m, size_t v) {
    // The normal takes floats 3 to 5, right after the position.
    const float* f = &m.vertices[v * Mesh::floatsPerVertex + 3];
    return Vec3(f[0], f[1], f[2]);
}

struct Piece {
    std::string name;
    std::function<void(MeshBuilder&, const Mat4&)> add;
    bool solid; // closed around its centre: every face looks away from it
};

// Ten corners 36 degrees apart, starting straight up, with radius 0.5 at even and 0.2 at odd
// indices: corner 0 is about (0, 0.5), corner 1 about (-0.12, 0.16). The inner corners make the
// outline concave.
const std::vector<Vec2> star = [] {
    std::vector<Vec2> s;
    for (int i = 0; i < 10; ++i) {
        const float a = 1.5708f + 3.14159f * float(i) / 5;
        s.push_back((i % 2 ? 0.2f : 0.5f) * Vec2(std::cos(a), std::sin(a)));
    }
    return s;
}();

std::vector<Piece> pieces() {
    // Captured by value below, because the functions are called after this one has returned.
    const Rgba c(0.5f, 0.6f, 0.7f, 1);
    return {
        {"box", [c](MeshBuilder& b, const Mat4& m) { b.box(m, c); }, true},
        {"cylinder", [c](MeshBuilder& b, const Mat4& m) { b.cylinder(m, c, 7); }, true},
        {"tapered", [c](MeshBuilder& b, const Mat4& m) { b.cylinder(m, c, 8, 0.6f); }, true},
        {"cone", [c](MeshBuilder& b, const Mat4& m) { b.cylinder(m, c, 6, 0); }, true},
        {"sphere", [c](MeshBuilder& b, const Mat4& m) { b.sphere(m, c, 5, 8); }, true},
        {"star prism", [c](MeshBuilder& b, const Mat4& m) { b.prism(m, star, c); }, false},
        {"soft disc", [c](MeshBuilder& b, const Mat4& m) { b.softDisc(m, c, Rgba(0), 10); }, false},
        {"soft rect", [c](MeshBuilder& b, const Mat4& m) { b.softRect(m, c, Rgba(0), 0.5f); }, false},
    };
}

TEST(MeshBuilder, EveryFaceTurnsAlongItsNormalAndSolidsFaceOutward) {
    // Placed off the origin, stretched and turned, as builders place their pieces.
    const Vec3 centre(1, 2, -3);
    // An uneven scale changes the length of a normal that is merely put through the matrix, so the
    // unit length check below has something to catch.
    const Mat4 m = MeshBuilder::place(centre, Vec3(2, 0.5f, 1.5f), Vec3(30, 45, 10));
    for (const Piece& piece : pieces()) {
        SCOPED_TRACE(piece.name);
        MeshBuilder b;
        piece.add(b, m);
        const MeshPtr mesh = b.build(piece.name);
        // Without triangles the loop below would pass without checking anything.
        ASSERT_GT(mesh->triangleCount(), 0u);
        for (size_t t = 0; t < mesh->triangleCount(); ++t) {
            const size_t i0 = mesh->indices[t * 3], i1 = mesh->indices[t * 3 + 1],
                         i2 = mesh->indices[t * 3 + 2];
            const Vec3 a = position(*mesh, i0), bb = position(*mesh, i1), c = position(*mesh, i2);
            // The first corner's normal stands for the whole triangle. On a rounded piece the
            // corners may differ, which is why the checks ask only for the same side, not the same
            // direction.
            const Vec3 n = normal(*mesh, i0);
            EXPECT_NEAR(glm::length(n), 1, 1e-4f);
            // The cross product points to the side from which a, bb, c run counterclockwise:
            // (0,0,0), (1,0,0), (0,1,0) give (0,0,1). A triangle without area gives zero and fails
            // too.
            EXPECT_GT(glm::dot(glm::cross(bb - a, c - a), n), 0) << "triangle " << t;
            if (piece.solid) {
                // Goes from the centre to the middle of the triangle, which tells outward from
                // inward only because the centre lies inside a solid piece.
                EXPECT_GT(glm::dot((a + bb + c) / 3.0f - centre, n), 0) << "triangle " << t;
            }
        }
        // The bounds hold every vertex, and the piece's centre.
        for (size_t v = 0; v < mesh->vertexCount(); ++v) {
            const Vec3 p = position(*mesh, v);
            // Compared without tolerance: the bounds must come from the very positions stored in
            // the mesh.
            EXPECT_TRUE(glm::all(glm::greaterThanEqual(p, mesh->boundsMin)) &&
                        glm::all(glm::lessThanEqual(p, mesh->boundsMax)));
        }
        EXPECT_TRUE(glm::all(glm::lessThanEqual(mesh->boundsMin, centre + Vec3(1e-4f))));
        EXPECT_TRUE(glm::all(glm::greaterThanEqual(mesh->boundsMax, centre - Vec3(1e-4f))));
    }
}

TEST(MeshBuilder, PiecesSquashedToAPointOrLineAddNoFacesAndTheFrameAppliesToAll) {
    MeshBuilder b;
    b.box(MeshBuilder::place(Vec3(0), Vec3(0)), Rgba(1));
    // Only the y scale is left, so the sphere shrinks to a segment; the box above shrinks to a
    // point.
    b.sphere(MeshBuilder::place(Vec3(0), Vec3(0, 1, 0)), Rgba(1), 4, 6); // a line
    EXPECT_TRUE(b.empty());
    EXPECT_EQ(b.vertexCount(), 0u);

    b.setFrame(MeshBuilder::place(Vec3(10, 0, 0), Vec3(2)));
    b.box(MeshBuilder::place(Vec3(0, 1, 0)), Rgba(1));
    const MeshPtr mesh = b.build("framed");
    // The unit box spans (-0.5, 0.5, -0.5) to (0.5, 1.5, 0.5). The frame doubles that and then
    // shifts x by 10, giving (9, 1, -1) to (11, 3, 1).
    EXPECT_EQ(mesh->boundsMin, Vec3(9, 1, -1));
    EXPECT_EQ(mesh->boundsMax, Vec3(11, 3, 1));
    EXPECT_EQ(mesh->name, "framed");
}

TEST(MeshBuilder, RenderersShareTheirModelAndCopiesKeepIt) {
    MeshBuilder b;
    b.box(MeshBuilder::place(Vec3(0, 1, 0), Vec3(2, 2, 4)), Rgba(1));
    const MeshPtr model = b.build("shared");
    World world;
    SceneNode& node = world.createNode("n");
    node.setPosition(Vec3(5, 0, 0));
    node.setLocalScale(Vec3(2));
    auto& r = node.addComponent<MeshRenderer>(model, makeMaterial(Rgba(1)));
    r.groundDecal = true;
    r.background = true;
    const Bounds bounds = r.worldBounds();
    // The model is centred at (0, 1, 0) with half sizes (1, 1, 2). The node's scale of 2 makes
    // that (0, 2, 0) and (2, 2, 4), and its position adds 5 to x.
    EXPECT_EQ(bounds.center, Vec3(5, 2, 0));
    EXPECT_EQ(bounds.extents, Vec3(2, 2, 4));
    auto copy = r.clone();
    auto* copied = dynamic_cast<MeshRenderer*>(copy.get());
    ASSERT_NE(copied, nullptr);
    EXPECT_EQ(copied->mesh.get(), model.get());
    EXPECT_TRUE(copied->groundDecal);
    EXPECT_TRUE(copied->background);
    // The builder is still alive here, so the count also shows that it keeps no handle after
    // build().
    EXPECT_EQ(model.use_count(), 3); // this test's handle, the renderer's and the copy's
}

// A program that draws nothing keeps each model's bounds and name, not its geometry; the bounds are
// those of the full model.
TEST(MeshBuilder, WithoutGeometryAModelKeepsItsBoundsAndName) {
    // Both models come from the same calls, so only the setting can make them differ.
    auto build = [] {
        MeshBuilder b;
        b.box(MeshBuilder::place(Vec3(0, 1, 0), Vec3(2, 2, 4)), Rgba(1));
        b.sphere(MeshBuilder::place(Vec3(3, 0, 0)), Rgba(1), 4, 6);
        return b.build("model");
    };
    const MeshPtr full = build();
    MeshBuilder::setKeepGeometry(false);
    const MeshPtr bare = build();
    // The setting is shared by all builders, so it is put back before the ASSERT below, which
    // would leave the test on failure and let later tests build models without geometry.
    MeshBuilder::setKeepGeometry(true);
    EXPECT_TRUE(MeshBuilder::keepsGeometry());
    ASSERT_GT(full->vertexCount(), 0u);
    EXPECT_EQ(bare->vertexCount(), 0u);
    EXPECT_EQ(bare->triangleCount(), 0u);
    EXPECT_EQ(bare->boundsMin, full->boundsMin);
    EXPECT_EQ(bare->boundsMax, full->boundsMax);
    EXPECT_EQ(bare->name, "model");
}

} // namespace
} // namespace sk
