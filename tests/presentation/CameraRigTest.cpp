/*
 * Checks the lens rules of CameraFitter and the movement of KVCamera by building small worlds,
 * stepping them and comparing the results with values worked out in the tests. The lens tests
 * project known points to screen pixels: applyScreen sets the viewport, the pose and the width
 * rule, and a lens from lensForContent goes on top of that. The follow tests share a fixture whose
 * offset is taken when following starts, so the rig has to be placed first. The last group
 * measures bounds over a tree of boxes and frames them from above.
 */
#include "engine/core/World.h"
#include "engine/scene/Camera.h"
#include "engine/scene/MeshRenderer.h"
#include "prefabs/CameraPrefab.h"
#include "presentation/CameraFitter.h"
#include "presentation/KVCamera.h"

#include <gtest/gtest.h>

#include <cmath>

namespace sk {
namespace {

// Fields of view and Euler angles are in degrees here while std::tan takes radians, so each angle
// is multiplied by this first.
constexpr float degToRad = 0.017453292f;

// Compares axis by axis, so a failure shows which component is off. The tolerance is absolute;
// callers that compare angles in degrees pass a wider 1e-2.
void expectNear(Vec3 actual, Vec3 expected, float tolerance = 1e-3f) {
    EXPECT_NEAR(actual.x, expected.x, tolerance);
    EXPECT_NEAR(actual.y, expected.y, tolerance);
    EXPECT_NEAR(actual.z, expected.z, tolerance);
}

// ---- Screen fit ------------------------------------------------------------------------------------

struct ScreenCase {
    const char* name;
    // Width, then height, in pixels.
    Vec2 screen;
};

class ScreenFit : public ::testing::TestWithParam<ScreenCase> {};

// The horizontal extent that exactly spans a 1080 x 1920 screen stays on screen at every portrait
// shape; on screens narrower than the reference it still spans the full width (nothing of the level's
// width is lost, nothing is wasted), and no screen shows less height than the reference.
TEST_P(ScreenFit, KeepsTheReferenceWidthInView) {
    const ScreenCase& c = GetParam();
    World world;
    SceneNode& node = CameraPrefab::build(world);
    Camera& camera = *node.getComponent<Camera>();
    const float depth = 10;
    // Half the width seen at this depth is tan(half the vertical field of view) x aspect x depth.
    // With 60 degrees and an aspect of 0.5625 that is 0.577 x 0.5625 x 10 = 3.25, and the half
    // height below is 5.77.
    const float halfWidth = std::tan(CameraFitter::referenceFieldOfView * 0.5f * degToRad) *
                            CameraFitter::referenceAspect * depth;
    const float halfHeight = std::tan(CameraFitter::referenceFieldOfView * 0.5f * degToRad) * depth;

    // The camera stands at z = -depth and looks along +z, so the points at z = 0 lie exactly at
    // the depth the two extents were worked out for.
    CameraFitter::applyScreen(camera, c.screen, Vec3(0, 0, -depth), Vec3(0));
    EXPECT_EQ(world.viewportSize(), c.screen);
    const Vec3 left = camera.worldToScreenPoint(Vec3(-halfWidth, 0, 0));
    const Vec3 right = camera.worldToScreenPoint(Vec3(halfWidth, 0, 0));
    const Vec3 top = camera.worldToScreenPoint(Vec3(0, halfHeight, 0));
    const float px = 0.5f;
    EXPECT_GE(left.x, -px);
    EXPECT_LE(right.x, c.screen.x + px);
    // Screen y grows upwards, so a top point above the screen's height would mean that the view
    // had lost height.
    EXPECT_LE(top.y, c.screen.y + px) << "less height than the reference";
    // The reference (0.5625) and both phones (about 0.462) take this branch and have to span the
    // width exactly. The small addition keeps the reference itself on this side in spite of
    // rounding.
    if (c.screen.x / c.screen.y <= CameraFitter::referenceAspect + 1e-6f) {
        EXPECT_NEAR(left.x, 0, px);
        EXPECT_NEAR(right.x, c.screen.x, px);
    } else {
        // The tablet, at 0.75, is limited by height. The reference width takes 2048 x 0.5625 =
        // 1152 of its 1536 pixels, which leaves 192 free on each side, so only the top can be
        // checked for an exact fit.
        EXPECT_NEAR(top.y, c.screen.y, px);
    }
}

INSTANTIATE_TEST_SUITE_P(PortraitScreens, ScreenFit,
                         ::testing::Values(ScreenCase{"reference", Vec2(1080, 1920)},
                                           ScreenCase{"tallPhone", Vec2(1080, 2340)},
                                           ScreenCase{"tablet", Vec2(1536, 2048)},
                                           ScreenCase{"smallPhone", Vec2(390, 844)}),
                         [](const auto& info) { return std::string(info.param.name); });

// Nothing calls applyScreen here: the rig built by the prefab has to notice the new viewport by
// itself during the world's next step.
TEST(ScreenFit, FollowsTheScreenWhenItChangesShape) {
    World world;
    SceneNode& node = CameraPrefab::build(world);
    const Camera& camera = *node.getComponent<Camera>();
    world.advance(0.05);
    EXPECT_NEAR(camera.fieldOfView, CameraFitter::referenceFieldOfView, 1e-4f);
    world.setViewportSize(Vec2(390, 844));
    world.advance(0.05);
    EXPECT_NEAR(camera.fieldOfView, CameraFitter::fieldOfViewForScreen(Vec2(390, 844)), 1e-4f);
    // A narrower screen needs a taller view to keep the same width. From 60 degrees, 390 x 844
    // gives tan(half) = 0.325 / 0.462 = 0.703, a field of view of about 70 degrees.
    EXPECT_GT(camera.fieldOfView, CameraFitter::referenceFieldOfView);
}

TEST(ScreenFit, AScreenWithoutAreaKeepsTheReferenceView) {
    // Covers no size at all, no height, a width that is not a number and a negative width. The
    // comparison is exact because the constant itself has to come back, not a value computed from
    // the screen.
    for (Vec2 screen : {Vec2(0, 0), Vec2(1080, 0), Vec2(NAN, 1920), Vec2(-5, 10)})
        EXPECT_EQ(CameraFitter::fieldOfViewForScreen(screen), CameraFitter::referenceFieldOfView);
}

// The content rule: from a fixed pose, the lens brings a cloud of points inside the frame on every
// shape, touching its sides or its top and bottom, sitting on its bottom, the pose untouched.
TEST(ContentFit, ShowsTheContentInsideTheFrameOnEveryShape) {
    // The points differ in depth and one is raised to 1.5, so the outermost point on screen is not
    // simply the one with the largest coordinate.
    const std::vector<Vec3> content = {{-5, 0, 2}, {5, 0, 2}, {-4, 0, 9}, {4, 1.5f, 9}, {0, 0, -1}};
    const Vec3 position(0, 20, -8), euler(65, 0, 0);
    for (Vec2 screen : {Vec2(1080, 1920), Vec2(390, 844), Vec2(844, 390), Vec2(1536, 2048)}) {
        World world;
        Camera& camera = *CameraPrefab::build(world).getComponent<Camera>();
        // The frame is off centre on purpose: it runs from 10% to 85% of the height, so its middle
        // is at 47.5%. A wider or narrower view alone could not fit it; the lens has to shift as
        // well.
        const ScreenRect frame{Vec2(10, screen.y * 0.1f), Vec2(screen.x - 10, screen.y * 0.85f)};
        const auto lens = CameraFitter::lensForContent(screen, frame, position, euler, content);
        ASSERT_TRUE(lens) << screen.x;
        // The order matters: applyScreen sets the field of view by the width rule, so calling it
        // after applyLens would overwrite the fitted one.
        CameraFitter::applyScreen(camera, screen, position, euler);
        CameraFitter::applyLens(camera, lens);
        expectNear(camera.node().position(), position);
        // Starts inside out, so that the first projected point replaces both corners.
        Vec2 lo(1e9f), hi(-1e9f);
        for (Vec3 p : content) {
            const Vec3 s = camera.worldToScreenPoint(p);
            lo = glm::min(lo, Vec2(s));
            hi = glm::max(hi, Vec2(s));
        }
        const float px = 0.5f;
        EXPECT_GE(lo.x, frame.min.x - px) << screen.x;
        EXPECT_LE(hi.x, frame.max.x + px) << screen.x;
        EXPECT_NEAR(lo.y, frame.min.y, px) << screen.x << ": the content sits on the frame's bottom";
        EXPECT_LE(hi.y, frame.max.y + px) << screen.x;
        // Which limit is met first depends on the shape of the screen. The bottom is already
        // checked above, so reaching the top means that the full height is used, and touching both
        // sides means that the full width is.
        const bool fillsAcross = std::abs(lo.x - frame.min.x) < px && std::abs(hi.x - frame.max.x) < px;
        const bool fillsUp = std::abs(hi.y - frame.max.y) < px;
        EXPECT_TRUE(fillsAcross || fillsUp) << screen.x << ": as large as the frame allows";
    }
}

// A new frame is reached smoothly, and never by way of a lens that loses what both ends show: from a
// tight frame in one corner to the whole screen, every point stays inside the two frames' span.
TEST(ContentFit, ABlendKeepsShowingWhatBothLensesShow) {
    const std::vector<Vec3> content = {{-5, 0, 2}, {5, 0, 2}, {-4, 0, 9}, {4, 1.5f, 9}};
    const Vec3 position(0, 20, -8), euler(65, 0, 0);
    const Vec2 screen(1080, 1920);
    // The corner frame is 380 x 680 pixels and the whole one 1080 x 1920. The same content has to
    // shrink a good deal to fit the corner, which takes a much wider field of view.
    const ScreenRect corner{Vec2(20, 20), Vec2(400, 700)}, whole{Vec2(0), screen};
    World world;
    world.setViewportSize(screen);
    // Built by hand with only a camera and its fitter, so no KVCamera can move the pose during the
    // blend.
    SceneNode& node = world.createNode("Camera");
    node.setPosition(position);
    node.setEulerAngles(euler);
    Camera& camera = node.addComponent<Camera>();
    world.setMainCamera(&camera);
    CameraFitter& fitter = node.addComponent<CameraFitter>();
    world.advance(0.05);
    const auto from = CameraFitter::lensForContent(screen, corner, position, euler, content);
    const auto to = CameraFitter::lensForContent(screen, whole, position, euler, content);
    ASSERT_TRUE(from && to);
    // If both lenses were nearly alike, a wrong blend would pass unnoticed, so at least 10 degrees
    // between them are required before going on.
    ASSERT_GT(from->fieldOfView, to->fieldOfView + 10) << "the ends differ enough to tell blends apart";
    fitter.setFrame(from);
    world.advance(0.05);
    fitter.setFrame(to, 1.0f);
    // 70 frames of 1/60 s make about 1.17 s, past the one second blend, so the loop sees the whole
    // way and the check after it sees the end.
    for (int frame = 0; frame < 70; ++frame) {
        world.advance(1.0 / 60.0);
        for (Vec3 p : content) {
            const Vec3 s = camera.worldToScreenPoint(p);
            // Checked against the whole screen in every frame, because two lenses that each show a
            // point do not guarantee that a lens between them does. The assert stops at the first
            // frame that loses one.
            ASSERT_TRUE(s.x >= -0.5f && s.y >= -0.5f && s.x <= screen.x + 0.5f && s.y <= screen.y + 0.5f)
                << "frame " << frame << ": (" << s.x << ", " << s.y << ")";
        }
    }
    EXPECT_NEAR(camera.fieldOfView, to->fieldOfView, 1e-3f);
}

TEST(ContentFit, NothingToFrameLeavesTheWidthRule) {
    const ScreenRect frame{Vec2(0), Vec2(1080, 1920)};
    // Each of these four calls has one thing wrong and the rest usable: no points, a point behind
    // the camera, a screen without area, and a frame whose corners coincide.
    EXPECT_FALSE(CameraFitter::lensForContent(Vec2(1080, 1920), frame, Vec3(0), Vec3(0), {}));
    EXPECT_FALSE(CameraFitter::lensForContent(Vec2(1080, 1920), frame, Vec3(0), Vec3(0), {Vec3(0, 0, -5)}))
        << "behind the camera";
    EXPECT_FALSE(CameraFitter::lensForContent(Vec2(0, 0), frame, Vec3(0), Vec3(0), {Vec3(0, 0, 5)}));
    EXPECT_FALSE(CameraFitter::lensForContent(Vec2(1080, 1920), ScreenRect{Vec2(5), Vec2(5)}, Vec3(0),
                                              Vec3(0), {Vec3(0, 0, 5)}));
    World world;
    Camera& camera = *CameraPrefab::build(world).getComponent<Camera>();
    // Set to something other than zero first, so the check below proves that applying no lens
    // clears an earlier shift as well as restoring the field of view.
    camera.lensShift = Vec2(0.3f);
    CameraFitter::applyLens(camera, std::nullopt);
    EXPECT_EQ(camera.lensShift, Vec2(0));
    EXPECT_NEAR(camera.fieldOfView, CameraFitter::fieldOfViewForScreen(world.viewportSize()), 1e-4f);
}

TEST(CameraPrefab, BuildsTheMainCameraWithItsRig) {
    World world;
    SceneNode& node = CameraPrefab::build(world);
    EXPECT_EQ(world.mainCamera(), node.getComponent<Camera>());
    EXPECT_NE(node.getComponent<KVCamera>(), nullptr);
    ASSERT_NE(node.getComponent<CameraFitter>(), nullptr);
    EXPECT_EQ(node.getComponent<CameraFitter>()->came.get(), node.getComponent<Camera>());
}

// ---- KVCamera --------------------------------------------------------------------------------------

TEST(KVCamera, RestoresTheStartPoseUnderANewParent) {
    World world;
    SceneNode& cameraNode = CameraPrefab::build(world);
    cameraNode.setPosition(Vec3(1, 8, -4));
    cameraNode.setEulerAngles(Vec3(45, 10, 0));
    auto& rig = *cameraNode.getComponent<KVCamera>();
    // Records the present pose as the start pose, so it has to come after the node has been
    // placed.
    rig.firstSetting();
    EXPECT_EQ(rig.cam.get(), world.mainCamera());
    expectNear(rig.camereStartPosition, Vec3(1, 8, -4));
    expectNear(rig.cameraStartRotation, Vec3(45, 10, 0));

    // The level moved the camera about; back under a moved, turned parent it takes the start pose.
    cameraNode.setPosition(Vec3(20, 3, 9));
    cameraNode.setEulerAngles(Vec3(10, 80, 5));
    SceneNode& parent = world.createNode("Ground");
    parent.setPosition(Vec3(5, -2, 7));
    parent.setEulerAngles(Vec3(0, 90, 0));
    // Both flags are switched on first, so that finding them off afterwards is the work of
    // setFirstPosition.
    rig.isFollow = rig.isFollowHuman = true;
    rig.setFirstPosition(parent);
    EXPECT_EQ(cameraNode.parent(), &parent);
    // The start pose is a world pose. Had it been taken as local to the parent at height -2, the
    // camera would end up at height 6 instead of 8.
    expectNear(cameraNode.position(), Vec3(1, 8, -4));
    expectNear(cameraNode.eulerAngles(), Vec3(45, 10, 0), 1e-2f);
    EXPECT_FALSE(rig.isFollow);
    EXPECT_FALSE(rig.isFollowHuman);
}

// The world is declared first because the nodes and the rig are created from it in the order of
// the members. The target stays at the origin until a test moves it.
struct FollowFixture {
    World world;
    SceneNode& rigNode = world.createNode("Rig");
    SceneNode& target = world.createNode("Target");
    KVCamera& rig = rigNode.addComponent<KVCamera>();

    FollowFixture() {
        rigNode.setPosition(Vec3(0, 5, -3));
        // The offset is the rig's position minus the target's at this moment, (0, 5, -3), so the
        // rig has to be moved before this call.
        rig.startFollow(target);
    }
};

TEST(KVCamera, FollowKeepsItsHeightAndSettlesOnTheGoalWithoutPassingIt) {
    FollowFixture f;
    EXPECT_TRUE(f.rig.isFollow);
    expectNear(f.rig.offset, Vec3(0, 5, -3));
    f.target.setPosition(Vec3(4, -7, 6)); // far below: the rig's height must not follow
    // Target plus offset in x and z, 4 + 0 and 6 - 3, with the rig's own height of 5. Following
    // the height too would have led to -7 + 5 = -2.
    const Vec3 goal(4, 5, 3);
    float lastDistance = glm::length(goal - f.rigNode.position());
    for (int i = 0; i < 120; ++i) {
        f.world.frame(1.0f / 60);
        const Vec3 p = f.rigNode.position();
        EXPECT_FLOAT_EQ(p.y, 5);
        // The rig starts below the goal in both x and z, so going past it would show as a larger
        // coordinate.
        EXPECT_LE(p.x, goal.x + 1e-4f);
        EXPECT_LE(p.z, goal.z + 1e-4f);
        const float distance = glm::length(goal - p);
        EXPECT_LE(distance, lastDistance + 1e-5f);
        lastDistance = distance;
    }
    expectNear(f.rigNode.position(), goal, 1e-2f);
}

TEST(KVCamera, StopFreezesTheRigAndKeepsItsVelocity) {
    FollowFixture f;
    f.target.setPosition(Vec3(10, 0, 0));
    f.world.advance(0.1);
    const Vec3 stoppedAt = f.rigNode.position();
    f.rig.stopFollow();
    // Read after stopFollow, so this is the velocity that stopping has left in place.
    const Vec3 velocity = f.rig.velocity;
    EXPECT_GT(glm::length(velocity), 0.1f);
    f.world.advance(0.5);
    EXPECT_EQ(f.rigNode.position(), stoppedAt);
    EXPECT_EQ(f.rig.velocity, velocity);
}

TEST(KVCamera, ATargetThatGoesAwayLeavesTheRigWhereItIs) {
    FollowFixture f;
    f.target.setPosition(Vec3(10, 0, 0));
    f.world.advance(0.1);
    f.world.destroy(f.target);
    f.world.advance(0.02);
    // Read only after one short step, so the test does not judge what the step that notices the
    // loss does to the position. From then on the rig must stay put.
    const Vec3 at = f.rigNode.position();
    f.world.advance(0.5);
    EXPECT_EQ(f.rigNode.position(), at);
    EXPECT_FALSE(f.rig.isFollow);
}

TEST(KVCamera, FollowHumanAlsoRecordsTheTurnBetweenThem) {
    FollowFixture f;
    f.rigNode.setEulerAngles(Vec3(30, 0, 0));
    f.target.setEulerAngles(Vec3(0, 0, 10));
    f.rig.startFollowHuman(f.target);
    // The rig's angles minus the target's: 30 - 0 about x and 0 - 10 about z.
    expectNear(f.rig.offsetRot, Vec3(30, 0, -10), 1e-2f);
    EXPECT_TRUE(f.rig.isFollow);
    // startFollowHuman turns on the ordinary follow flag and leaves this one off.
    EXPECT_FALSE(f.rig.isFollowHuman);
}

// ---- Bounds and framing ----------------------------------------------------------------------------

SceneNode& box(World& world, const char* name, SceneNode* parent, Vec3 position, Vec3 scale) {
    // The position is set in world space and the scale is local, so a box under a scaled parent
    // stands where the caller says but is enlarged by that parent.
    SceneNode& n = world.createNode(name, parent);
    n.setPosition(position);
    n.setLocalScale(scale);
    n.addComponent<MeshRenderer>();
    return n;
}

TEST(CameraFitter, BoundsGrowOverEnabledActiveRenderersStartingFromTheFirst) {
    World world;
    SceneNode& root = box(world, "Root", nullptr, Vec3(0), Vec3(2)); // -1..1
    root.getComponent<MeshRenderer>()->setEnabled(false);            // the first counts all the same
    // Children at world size 1 under the root's scale of 2.
    box(world, "Right", &root, Vec3(4, 0, 0), Vec3(0.5f)); // x up to 4.5
    // The two boxes left out stick out along different axes: this one would push the top to y =
    // 9.5, the hidden one the near side to z = -9.5. A failure therefore tells which was counted.
    SceneNode& off = box(world, "Disabled", &root, Vec3(0, 9, 0), Vec3(0.5f));
    off.getComponent<MeshRenderer>()->setEnabled(false);
    box(world, "Hidden", &root, Vec3(0, 0, -9), Vec3(0.5f)).setActive(false);

    const Bounds b = CameraFitter::GetBoundsWithChildren(root);
    expectNear(b.min(), Vec3(-1, -1, -1));
    expectNear(b.max(), Vec3(4.5f, 1, 1));
}

TEST(CameraFitter, FramesFromAboveAtTheLargerDistance) {
    World world;
    SceneNode& cameraNode = CameraPrefab::build(world);
    Camera& camera = *cameraNode.getComponent<Camera>();
    SceneNode& target = box(world, "Target", nullptr, Vec3(1, 0, 3), Vec3(2, 2, 4));
    CameraFitter::FocusOn(camera, target, 1.5f);
    // Extents (1, 1, 2): the vertical term 2 x 1.5 / tan(30), the horizontal one |(1, -1, 2)| x 1.5 /
    // tan(60 x aspect): the larger wins.
    const float a = 1080.0f / 1920.0f;
    // Comes to 3 / 0.577 = 5.20, while the horizontal term is 3.67 / 0.668 = 5.50. The horizontal
    // one wins here, and the camera goes that far above the target's centre.
    const float dV = 2 * 1.5f / std::tan(30 * degToRad);
    const float dH = std::sqrt(6.0f) * 1.5f / std::tan(60 * a * degToRad);
    expectNear(cameraNode.position(), Vec3(1, std::max(dV, dH), 3));
    expectNear(cameraNode.forward(), Vec3(0, -1, 0));
}

TEST(CameraFitter, ANodeWithoutRenderersFramesTheOrigin) {
    World world;
    SceneNode& cameraNode = CameraPrefab::build(world);
    SceneNode& empty = world.createNode("Empty");
    // Placed away from the origin, so that bounds centred on the node could not be mistaken for
    // the expected empty ones. With no extents the framing distance is 0 and the camera lands on
    // the origin itself.
    empty.setPosition(Vec3(5, 5, 5));
    const Bounds b = CameraFitter::GetBoundsWithChildren(empty);
    EXPECT_EQ(b.center, Vec3(0));
    EXPECT_EQ(b.extents, Vec3(0));
    CameraFitter::FocusOn(*cameraNode.getComponent<Camera>(), empty, 1);
    expectNear(cameraNode.position(), Vec3(0));
}

} // namespace
} // namespace sk
