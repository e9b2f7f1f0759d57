/*
 * Checks which volumes a ray hits, at what distance, and in what order the hits are returned. Each
 * test places tagged volumes in a fresh world, casts through the physics world and compares the
 * hits with distances worked out by hand. Most rays start at z = -5 and run along +z, so a hit's
 * distance is the z of the surface plus 5. Activity is read at the time of the cast: no frame has
 * to run before a change counts.
 */
#include "engine/core/World.h"
#include "engine/physics/BoxVolume.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/SphereVolume.h"

#include <gtest/gtest.h>

#include <limits>
#include <string>
#include <vector>

namespace sk {
namespace {

struct Raycasts : ::testing::Test {
    World world;

    // The name doubles as the tag, which is how hits are told apart. The position must be that of
    // the volume's centre for the distances in the tests to hold.
    template <class V, class... Args>
    V& volume(const std::string& tag, Vec3 position, Args&&... args) {
        SceneNode& n = world.createNode(tag);
        n.setTag(tag);
        n.setPosition(position);
        return n.addComponent<V>(std::forward<Args>(args)...);
    }
    std::vector<std::string> tags(const Ray& ray,
                                  float maxDistance = std::numeric_limits<float>::infinity()) {
        std::vector<std::string> out;
        for (const RaycastHit& h : world.physics().raycastAll(ray, maxDistance))
            out.push_back(h.tag);
        return out;
    }
};

// From z = -5, Far's front face at 8 is 13 away, Near's surface at -1 is 4 away, and Middle's face
// at 0.5 is 5.5 away. Sorting by distance would give Near, Middle, Far.
TEST_F(Raycasts, ThroughOverlappingVolumesInCreationOrderNotDistance) {
    volume<BoxVolume>("Far", {0, 0, 10}, Vec3(4));
    volume<SphereVolume>("Near", {0, 0, 0}, 1.0f);
    BoxVolume& middle = volume<BoxVolume>("Middle", {0, 0, 1.5f}, Vec3(2));
    const std::vector<RaycastHit> hits = world.physics().raycastAll({{0, 0, -5}, {0, 0, 1}});
    ASSERT_EQ(hits.size(), 3u);
    const struct {
        const char* tag;
        float distance;
    } expected[] = {{"Far", 13}, {"Near", 4}, {"Middle", 5.5f}};
    for (size_t i = 0; i < 3; ++i) {
        EXPECT_EQ(hits[i].tag, expected[i].tag);
        EXPECT_NEAR(hits[i].distance, expected[i].distance, 1e-4f) << expected[i].tag;
        EXPECT_NEAR(hits[i].point.z, -5 + expected[i].distance, 1e-4f) << expected[i].tag;
        EXPECT_EQ(hits[i].node.get(), &hits[i].volume->node());
    }
    EXPECT_EQ(hits[2].volume.get(), &middle);
}

TEST_F(Raycasts, WhatARayHitsAndMisses) {
    volume<BoxVolume>("Box", {0, 0, 0});
    const float inf = std::numeric_limits<float>::infinity();
    // The box's front face is at z = -0.5, hence 4.5. The slanted ray covers 4.5 in both x and z,
    // so it travels 4.5 times the root of 2, about 6.36. The limit is inclusive: 4.5 still hits
    // and 4.4 does not. A start inside counts as a hit at distance 0.
    const struct {
        const char* what;
        Ray ray;
        float maxDistance;
        float distance; // < 0: a miss
    } cases[] = {
        {"straight on", {{0, 0, -5}, {0, 0, 1}}, inf, 4.5f},
        {"unnormalized direction still measures world units", {{0, 0, -5}, {0, 0, 20}}, inf, 4.5f},
        {"slanted through a corner region", {{-5, 0.4f, -5}, {1, 0, 1}}, inf, 4.5f * std::sqrt(2.0f)},
        {"beside the box", {{0.6f, 0, -5}, {0, 0, 1}}, inf, -1},
        {"pointing away", {{0, 0, -5}, {0, 0, -1}}, inf, -1},
        {"from inside", {{0.2f, 0.1f, 0}, {1, 0, 0}}, inf, 0},
        {"within the limit", {{0, 0, -5}, {0, 0, 1}}, 4.5f, 4.5f},
        {"beyond the limit", {{0, 0, -5}, {0, 0, 1}}, 4.4f, -1},
        {"parallel to a face, outside", {{0, 0.6f, -5}, {0, 0, 1}}, inf, -1},
        {"zero direction", {{0, 0, -5}, {0, 0, 0}}, inf, -1},
        {"non-finite origin", {{std::nanf(""), 0, -5}, {0, 0, 1}}, inf, -1},
        {"non-finite limit", {{0, 0, -5}, {0, 0, 1}}, std::nanf(""), -1},
    };
    for (const auto& c : cases) {
        const auto hits = world.physics().raycastAll(c.ray, c.maxDistance);
        if (c.distance < 0) {
            EXPECT_TRUE(hits.empty()) << c.what;
            // A miss has no first hit to read, so the checks below must be skipped.
            continue;
        }
        ASSERT_EQ(hits.size(), 1u) << c.what;
        EXPECT_NEAR(hits[0].distance, c.distance, 1e-4f) << c.what;
    }
}

TEST_F(Raycasts, TurnedAndScaledShapes) {
    // A box turned 45 degrees about y reaches 0.707 along x, where an unturned one would not.
    SceneNode& diamond = volume<BoxVolume>("Diamond", {0, 0, 0}).node();
    diamond.setLocalEulerAngles({0, 45, 0});
    auto hits = world.physics().raycastAll({{0.6f, 0, -5}, {0, 0, 1}});
    ASSERT_EQ(hits.size(), 1u);
    // At x = 0.6 the turned face lies where x and -z add up to 0.707, so at z = -0.107, and the
    // distance is about 4.893.
    EXPECT_NEAR(hits[0].distance, 5 - (std::sqrt(0.5f) - 0.6f), 1e-4f);
    diamond.setActive(false);

    SceneNode& ball = volume<SphereVolume>("Ball", {0, 0, 0}, 0.5f).node();
    ball.setLocalScale({1, 1, 4}); // radius 2
    // Only z is stretched, but the ray passes 1.9 off centre in x. It hits only if the largest
    // scale widens the sphere in all directions.
    hits = world.physics().raycastAll({{1.9f, 0, -5}, {0, 0, 1}});
    ASSERT_EQ(hits.size(), 1u);
    EXPECT_EQ(hits[0].tag, "Ball");
}

TEST_F(Raycasts, InactiveAndDestroyedVolumesAreNotHit) {
    const Ray ray{{0, 0, -5}, {0, 0, 1}};
    BoxVolume& disabled = volume<BoxVolume>("Disabled", {0, 0, 0});
    disabled.setEnabled(false);
    volume<BoxVolume>("Hidden", {0, 0, 1}).node().setActive(false);
    SceneNode& gone = volume<BoxVolume>("Gone", {0, 0, 2}).node();
    // The first cast below comes before any frame has run, so a destroyed volume must be left out
    // at once and not only after its deletion.
    world.destroy(gone);
    volume<BoxVolume>("Live", {0, 0, 3});
    EXPECT_EQ(tags(ray), std::vector<std::string>{"Live"});
    world.advance(0.1); // the destroyed node is deleted at the frame's end
    EXPECT_EQ(tags(ray), std::vector<std::string>{"Live"});
    disabled.setEnabled(true);
    // Switched back on, the volume returns to its place in creation order, ahead of Live.
    EXPECT_EQ(tags(ray), (std::vector<std::string>{"Disabled", "Live"}));
}

} // namespace
} // namespace sk
