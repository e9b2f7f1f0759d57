/*
 * Checks the overlap test between boxes and spheres under rotation, scale, parenting and
 * mirroring, and the world shape that a volume derives from its node. The overlap cases go through
 * a real contact pass: two volumes are placed in a new world, one step runs, and the contact count
 * gives the answer. They mostly come in pairs just inside and just outside the touching distance,
 * so a small error in a shape flips a result. The last test reads the world shapes directly.
 */
#include "engine/core/World.h"
#include "engine/physics/BoxVolume.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/SphereVolume.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

namespace sk {
namespace {

// One side of an overlap case: a unit box (or a sphere of the given radius) placed by a node.
struct Side {
    Vec3 position{0};
    Vec3 euler{0};
    Vec3 scale{1};
    float sphereRadius = 0; // 0: a unit box
    // Applied to a parent node at the origin, so a case can combine two transforms, such as a
    // mirroring parent over a turned child.
    Vec3 parentEuler{0};
    Vec3 parentScale{1};
};

bool overlapInAPass(const Side& a, const Side& b) {
    World world;
    for (const Side* s : {&a, &b}) {
        SceneNode& parent = world.createNode("parent");
        parent.setLocalEulerAngles(s->parentEuler);
        parent.setLocalScale(s->parentScale);
        SceneNode& n = world.createNode("n", &parent);
        // Set after the parent's scale and turn, because the cases give world positions. Scaling
        // the parent by 2 afterwards would push a child at 1.9 out to 3.8.
        n.setPosition(s->position);
        n.setLocalEulerAngles(s->euler);
        n.setLocalScale(s->scale);
        // The two branches have different types, so the cast gives them the common base.
        TriggerVolume& v = s->sphereRadius > 0
                               ? static_cast<TriggerVolume&>(n.addComponent<SphereVolume>(s->sphereRadius))
                               : n.addComponent<BoxVolume>();
        // One side has to be moving, since a pair of static volumes is never reported.
        v.movingBody = s == &a;
    }
    // Runs the contact pass alone, without a frame around it.
    world.physics().step();
    return world.physics().contactCount() == 1;
}

TEST(VolumeOverlap, BoxesSpheresAndTheirTransforms) {
    // Each unit box turned by 45 degrees has an edge 0.707 from its centre, and two of these make
    // 1.414. The cases sit 0.1 to either side of that.
    const float edgeGap = std::sqrt(2.0f); // the edge-on-edge case below touches at this distance
    const Quat tilt = quatFromEuler({30, 45, 20});
    // Turns the offset by the same angles the crossed-edge cases give their parents, so the whole
    // arrangement is rotated as one and its gap stays the same.
    auto tilted = [&](float d) { return tilt * Vec3(0, d, 0); };
    // Some margins: a box four times as long reaches x = 2, and its neighbour at 2.4 starts at
    // 1.9, but at 2.6 it starts at 2.1. The diamond fills x + y up to 0.707; a box at (0.8, 0.8)
    // has its corner sum at 0.6 and touches, while one at (1, 1) has 1.0 and does not. A box
    // corner at (-0.3, -0.3) is 0.424 from the centre, between the sphere radii 0.4 and 0.45.
    const struct {
        const char* what;
        // In the mirrored cases the long axis (0.866, 0, -0.5) becomes (-0.866, 0, -0.5). The box
        // then runs through about z = 0.92 at x = 1.6, so it meets the neighbour at z = 1.1 and
        // misses the one at -1.1.
        Side a, b;
        bool overlap;
    } cases[] = {
        {"axis aligned, just touching", {}, {{0.99f, 0, 0}}, true},
        {"axis aligned, apart", {}, {{1.01f, 0, 0}}, false},
        {"scaled long in x, reaches", {.scale = {4, 1, 1}}, {{2.4f, 0, 0}}, true},
        {"scaled long in x, short", {.scale = {4, 1, 1}}, {{2.6f, 0, 0}}, false},
        {"scaled then turned to z, reaches along z",
         {.euler = {0, 90, 0}, .scale = {4, 1, 1}},
         {{0, 0, 2.4f}},
         true},
        {"scaled then turned to z, not along x",
         {.euler = {0, 90, 0}, .scale = {4, 1, 1}},
         {{2.4f, 0, 0}},
         false},
        {"scaled by its parent", {.position = {1.9f, 0, 0}, .parentScale = {2, 2, 2}}, {{3.3f, 0, 0}}, true},
        {"scaled by its parent, short",
         {.position = {1.9f, 0, 0}, .parentScale = {2, 2, 2}},
         {{3.5f, 0, 0}},
         false},
        {"mirrored by a parent, turned",
         {.euler = {0, 30, 0}, .scale = {4, 1, 0.2f}, .parentScale = {-1, 1, 1}},
         {{1.6f, 0, 1.1f}},
         true},
        {"mirrored by a parent, turned, other side",
         {.euler = {0, 30, 0}, .scale = {4, 1, 0.2f}, .parentScale = {-1, 1, 1}},
         {{1.6f, 0, -1.1f}},
         false},
        // A diamond (45 degrees about z) against a box off its corner: the bounds overlap, the shapes not.
        {"turned box, corner gap", {.euler = {0, 0, 45}}, {{1.0f, 1.0f, 0}}, false},
        {"turned box, corner touch", {.euler = {0, 0, 45}}, {{0.8f, 0.8f, 0}}, true},
        // Two crossed edges, only an edge-pair axis separates them; tilted so no world axis does.
        {"crossed edges, apart",
         {.euler = {0, 0, 45}, .parentEuler = {30, 45, 20}},
         {.position = tilted(edgeGap + 0.1f), .euler = {45, 0, 0}, .parentEuler = {30, 45, 20}},
         false},
        {"crossed edges, touching",
         {.euler = {0, 0, 45}, .parentEuler = {30, 45, 20}},
         {.position = tilted(edgeGap - 0.1f), .euler = {45, 0, 0}, .parentEuler = {30, 45, 20}},
         true},
        {"flattened box (zero scale) still overlaps", {.scale = {1, 0, 1}}, {{0, 0.4f, 0}}, true},
        {"sphere off a box corner, apart", {.sphereRadius = 0.4f}, {{-0.8f, -0.8f, 0}}, false},
        {"sphere off a box corner, touching", {.sphereRadius = 0.45f}, {{-0.8f, -0.8f, 0}}, true},
        {"sphere at a turned box's corner", {.sphereRadius = 0.5f}, {{1.15f, 0, 0}, {0, 45, 0}}, true},
        {"sphere beside an unturned box", {.sphereRadius = 0.5f}, {{1.05f, 0, 0}}, false},
        {"sphere radius follows largest scale",
         {.scale = {1, 3, 0.5f}, .sphereRadius = 0.5f},
         {{0, 1.9f, 0}, {}, {1, 1, 1}, 0.5f},
         true},
        {"sphere radius follows largest scale, apart",
         {.scale = {1, 3, 0.5f}, .sphereRadius = 0.5f},
         {{0, 2.1f, 0}, {}, {1, 1, 1}, 0.5f},
         false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(overlapInAPass(c.a, c.b), c.overlap) << c.what;
}

TEST(VolumeOverlap, LocalCentreAndSizeFollowTheNode) {
    World world;
    SceneNode& n = world.createNode("n");
    n.setPosition({10, 0, 0});
    n.setLocalEulerAngles({0, 90, 0}); // local +x points to world -z
    n.setLocalScale({2, 2, 2});
    BoxVolume& box = n.addComponent<BoxVolume>(Vec3(1, 2, 3), Vec3(1, 0, 0));
    const WorldShape s = box.worldShape();
    // The local centre (1, 0, 0) is scaled to (2, 0, 0), turned to (0, 0, -2) and then moved by
    // the node's position.
    EXPECT_NEAR(glm::distance(s.center, Vec3(10, 0, -2)), 0, 1e-5f);
    // Half sizes 1, 2, 3 along the turned axes: world extents x 3, y 2, z 1.
    EXPECT_NEAR(glm::distance(s.boundsMax - s.center, Vec3(3, 2, 1)), 0, 1e-5f);

    SphereVolume& sphere = n.addComponent<SphereVolume>(0.5f, Vec3(0, 1, 0));
    const WorldShape t = sphere.worldShape();
    // The turn about y leaves a centre on the y axis alone, so only the scale shows: 1 becomes 2,
    // and the radius 0.5 becomes 1.
    EXPECT_NEAR(glm::distance(t.center, Vec3(10, 2, 0)), 0, 1e-5f);
    EXPECT_NEAR(t.radius, 1.0f, 1e-6f);
}

} // namespace
} // namespace sk
