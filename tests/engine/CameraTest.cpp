/*
 * Checks that a camera's three views of the same geometry agree: world points mapped to pixels
 * plus depth, pixels turned back into rays, and the projection and view matrices. The tests put
 * the camera in a pose from a shared table, send points through one path and compare the result
 * with hand-computed screen geometry or with another path. Pixel results depend on the viewport
 * held by the world as well as on the camera's own lens fields, so tests with fixed pixel
 * expectations set the viewport first. The last tests cover picking physics volumes, choosing the
 * main camera and degenerate settings.
 */
#include "engine/scene/Camera.h"
#include "engine/core/World.h"
#include "engine/physics/BoxVolume.h"
#include "engine/physics/PhysicsWorld.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

namespace sk {
namespace {

// One tolerance serves all three axes, so for screen points it bounds pixels in x and y and world
// units of depth in z.
void expectNear(Vec3 a, Vec3 b, float eps, const std::string& what) {
    EXPECT_NEAR(a.x, b.x, eps) << what;
    EXPECT_NEAR(a.y, b.y, eps) << what;
    EXPECT_NEAR(a.z, b.z, eps) << what;
}

struct Pose {
    const char* what;
    Vec3 position;
    Vec3 euler;
};

// Poses a game camera takes: straight on, looking down at the floor, turned and tilted.
const Pose poses[] = {
    {"identity", {0, 0, 0}, {0, 0, 0}},
    {"looking down", {2, 20, -3}, {90, 0, 0}},
    {"tilted over the floor", {0, 12, -8}, {55, 0, 0}},
    {"turned and rolled", {-4, 3, 7}, {20, 135, 10}},
};

// Members initialise in declaration order: the world must exist before the node, and the node
// before its camera. GoogleTest builds a new rig for each test, so lens, viewport and pose changes
// do not leak between tests.
struct CameraRig : ::testing::Test {
    World world;
    SceneNode& node = world.createNode("Main Camera");
    Camera& camera = node.addComponent<Camera>();
    void place(const Pose& p) {
        node.setPosition(p.position);
        node.setLocalEulerAngles(p.euler);
    }
};

TEST_F(CameraRig, APointStraightAheadIsTheScreenCentreAtItsDistance) {
    const Vec2 size = world.viewportSize();
    for (const Pose& p : poses) {
        place(p);
        const Vec3 s = camera.worldToScreenPoint(node.position() + node.forward() * 7.5f);
        expectNear(s, Vec3(size.x / 2, size.y / 2, 7.5f), 1e-2f, p.what);
    }
}

TEST_F(CameraRig, RightAndUpOnScreenAreTheCamerasRightAndUp) {
    world.setViewportSize({1080, 1920});
    for (const Pose& p : poses) {
        place(p);
        const float d = 10;
        // The field of view is the full vertical angle in degrees. At 60 degrees and depth 10,
        // half the height is tan(30°) * 10, about 5.77, and the 1080x1920 aspect makes half the
        // width about 3.25.
        const float halfHeight = std::tan(glm::radians(camera.fieldOfView) / 2) * d;
        const float halfWidth = halfHeight * 1080.0f / 1920.0f;
        const Vec3 ahead = node.position() + node.forward() * d;
        // The frustum's edges at depth d land on the viewport's edges.
        expectNear(camera.worldToScreenPoint(ahead + node.right() * halfWidth), {1080, 960, d}, 0.05f,
                   p.what);
        // Going down by half the height lands on y = 0, so screen y grows upwards from the bottom
        // edge.
        expectNear(camera.worldToScreenPoint(ahead - node.up() * halfHeight), {540, 0, d}, 0.05f, p.what);
        // Behind the camera only the sign of the depth is checked.
        EXPECT_LT(camera.worldToScreenPoint(node.position() - node.forward()).z, 0) << p.what << ": behind";
    }
}

TEST_F(CameraRig, ScreenPointToRayInvertsWorldToScreenPoint) {
    const Vec3 points[] = {{0, 0, 10}, {3, -2, 25}, {-8, 5, 40}, {0.5f, 0.5f, 1}};
    const Vec2 pixels[] = {{540, 960}, {0, 0}, {1080, 1920}, {100, 1700}, {900.5f, 33.25f}};
    for (const Pose& p : poses) {
        place(p);
        // World point -> pixel -> ray: the ray passes through the point.
        for (Vec3 local : points) {
            // The offset is in camera space, so its z is the depth expected back in s.z. This
            // local hides the fixture's world inside the loop.
            const Vec3 world = node.position() + node.rotation() * local;
            const Vec3 s = camera.worldToScreenPoint(world);
            const Ray ray = camera.screenPointToRay(Vec2(s));
            EXPECT_NEAR(glm::length(ray.direction), 1, 1e-5f);
            const Vec3 toPoint = world - ray.origin;
            const float along = glm::dot(toPoint, ray.direction);
            // The distance check below would also pass for a ray pointing backwards; this sign
            // rules that out.
            EXPECT_GT(along, 0) << p.what;
            // Removing the part along the ray leaves the point's distance from it. The tolerance
            // grows with range: {3, -2, 25} is about 25.3 away, so 0.025 is allowed.
            EXPECT_NEAR(glm::length(toPoint - along * ray.direction), 0, 1e-3f * glm::length(local))
                << p.what;
            EXPECT_NEAR(s.z, local.z, 1e-3f) << p.what;
        }
        // Pixel -> ray -> a point on it -> the same pixel; the ray starts on the near plane.
        for (Vec2 px : pixels) {
            const Ray ray = camera.screenPointToRay(px);
            EXPECT_NEAR(camera.worldToScreenPoint(ray.origin).z, camera.nearClip, 1e-4f) << p.what;
            const Vec3 s = camera.worldToScreenPoint(ray.origin + ray.direction * 30.0f);
            EXPECT_NEAR(s.x, px.x, 0.05f) << p.what;
            EXPECT_NEAR(s.y, px.y, 0.05f) << p.what;
        }
    }
}

TEST_F(CameraRig, MatricesAgreeWithTheScreenMapping) {
    // The renderer draws through the matrices, taps go through worldToScreenPoint: they must agree.
    world.setViewportSize({960, 540});
    for (const Pose& p : poses) {
        place(p);
        // The view matrix applies first, and it depends on the pose, so the product is rebuilt
        // after each placement.
        const Mat4 vp = camera.projectionMatrix() * camera.viewMatrix();
        for (Vec3 local : {Vec3(1, 2, 9), Vec3(-3, 0.5f, 4)}) {
            const Vec3 world = node.position() + node.rotation() * local;
            const Vec4 clip = vp * Vec4(world, 1);
            const Vec3 ndc = Vec3(clip) / clip.w;
            const Vec3 s = camera.worldToScreenPoint(world);
            // Maps -1..1 to 0..960 pixels: an ndc.x of 0.5 gives 720.
            EXPECT_NEAR((ndc.x + 1) / 2 * 960, s.x, 0.01f) << p.what;
            EXPECT_NEAR((ndc.y + 1) / 2 * 540, s.y, 0.01f) << p.what;
            // With this projection w carries the view depth, the same value the screen point
            // returns in z.
            EXPECT_NEAR(clip.w, s.z, 1e-3f) << p.what;
        }
        // Near and far planes map to the ends of the OpenGL depth range.
        for (auto [depth, ndcZ] : {std::pair{camera.nearClip, -1.0f}, std::pair{camera.farClip, 1.0f}}) {
            const Vec4 clip = vp * Vec4(node.position() + node.forward() * depth, 1);
            EXPECT_NEAR(clip.z / clip.w, ndcZ, 1e-3f) << p.what;
        }
    }
}

// A shifted lens moves the picture, not the camera: the axis lands off centre by the shift, and the
// matrices, the screen mapping and the rays still agree with one another.
TEST_F(CameraRig, AShiftedLensMovesThePictureAndKeepsTheMappingsInAgreement) {
    world.setViewportSize({390, 844});
    for (Vec2 shift : {Vec2(0.25f, -0.4f), Vec2(-0.6f, 0.1f)}) {
        camera.lensShift = shift;
        for (const Pose& p : poses) {
            place(p);
            const std::string what = std::string(p.what) + " shift " + std::to_string(shift.x);
            const Vec3 axis = camera.worldToScreenPoint(node.position() + node.forward() * 6.0f);
            // The shift is a fraction of half the viewport: 0.25 puts the axis at 1.25 * 195 =
            // 243.75, and a vertical shift of -0.4 at 0.6 * 422 = 253.2.
            EXPECT_NEAR(axis.x, (1 + shift.x) * 195, 0.05f) << what;
            EXPECT_NEAR(axis.y, (1 + shift.y) * 422, 0.05f) << what;
            const Mat4 vp = camera.projectionMatrix() * camera.viewMatrix();
            for (Vec3 local : {Vec3(1, 2, 9), Vec3(-3, 0.5f, 4)}) {
                const Vec3 world = node.position() + node.rotation() * local;
                const Vec4 clip = vp * Vec4(world, 1);
                const Vec3 s = camera.worldToScreenPoint(world);
                EXPECT_NEAR((clip.x / clip.w + 1) / 2 * 390, s.x, 0.01f) << what;
                EXPECT_NEAR((clip.y / clip.w + 1) / 2 * 844, s.y, 0.01f) << what;
                const Ray ray = camera.screenPointToRay(Vec2(s));
                const Vec3 toPoint = world - ray.origin;
                const float along = glm::dot(toPoint, ray.direction);
                EXPECT_NEAR(glm::length(toPoint - along * ray.direction), 0, 1e-3f * glm::length(local))
                    << what;
            }
        }
    }
}

TEST_F(CameraRig, ATapOnAVolumeOnScreenHitsIt) {
    // Picked by index, so reordering the table changes the pose used here.
    place(poses[2]);
    SceneNode& stall = world.createNode("Stall");
    stall.setTag("KVToilet");
    stall.setPosition({3, 0, 4});
    stall.addComponent<BoxVolume>();
    world.createNode("Beside").addComponent<BoxVolume>().node().setPosition({6, 0, 4});
    const Vec3 s = camera.worldToScreenPoint(stall.position());
    const auto hits = world.physics().raycastAll(camera.screenPointToRay(Vec2(s)));
    // Fatal on mismatch, so the element below is never read from an empty list.
    ASSERT_EQ(hits.size(), 1u);
    EXPECT_EQ(hits[0].tag, "KVToilet");
}

TEST_F(CameraRig, TheFirstCameraBecomesTheMainOne) {
    EXPECT_EQ(world.mainCamera(), &camera);
    Camera& second = world.createNode("Second").addComponent<Camera>();
    EXPECT_EQ(world.mainCamera(), &camera);
    // Neither fixture reference, node or camera, is used after this point.
    world.destroy(node);
    world.advance(0.1);
    Camera& third = world.createNode("Third").addComponent<Camera>();
    // The second camera still exists, yet the newly added third one becomes main: surviving
    // cameras are not promoted ahead of it.
    EXPECT_EQ(world.mainCamera(), &third);
    (void)second;
}

TEST_F(CameraRig, ADegenerateViewportOrLensGivesFiniteResults) {
    camera.fieldOfView = 0;
    camera.nearClip = 0;
    // No height leaves the aspect ratio without a divisor, and a zero field of view does the same
    // to the focal scale. Only finiteness is required, not particular values.
    for (Vec2 size : {Vec2(0, 0), Vec2(1080, 0), Vec2(-5, 100)}) {
        world.setViewportSize(size);
        const Vec3 s = camera.worldToScreenPoint({0, 0, 0});
        const Ray r = camera.screenPointToRay({10, 10});
        for (float v : {s.x, s.y, s.z, r.direction.x, r.direction.y, r.direction.z, r.origin.x})
            EXPECT_TRUE(std::isfinite(v)) << size.x << "x" << size.y;
        for (int i = 0; i < 4; ++i)
            for (int j = 0; j < 4; ++j)
                EXPECT_TRUE(std::isfinite(camera.projectionMatrix()[i][j]));
    }
}

} // namespace
} // namespace sk
