#include "prefabs/PreviewScene.h"

#include "engine/core/World.h"
#include "engine/scene/AudioDevice.h"
#include "engine/scene/Camera.h"
#include "engine/scene/MeshRenderer.h"
#include "engine/scene/ParticleEffect.h"
#include "engine/scene/SilentAudioDevice.h"
#include "engine/scene/WorldText.h"
#include "engine/ui/UIRect.h"

#include <gtest/gtest.h>

namespace sk {
namespace {

// The preview runs without a window too: the same scene the screenshot shows, driven by the clock.
class PreviewScene : public ::testing::Test {
  protected:
    void SetUp() override {
        AudioDevice::install(sound);
        world.setViewportSize(Vec2(540, 960));
        buildPreviewScene(world);
    }
    void TearDown() override { AudioDevice::install(nullptr); }

    std::shared_ptr<SilentAudioDevice> sound = std::make_shared<SilentAudioDevice>();
    World world;
};

TEST_F(PreviewScene, HoldsCameraStallsAndCustomers) {
    const Camera* camera = world.mainCamera();
    ASSERT_TRUE(camera);
    // Looking down at about 50 degrees.
    EXPECT_NEAR(camera->node().forward().y, -std::sin(glm::radians(50.0f)), 1e-4f);
    for (const char* name : {"Stall1", "Stall2", "Stall3"}) {
        const SceneNode* stall = world.findNode(name);
        ASSERT_TRUE(stall) << name;
        ASSERT_TRUE(stall->find("Number")) << name;
        EXPECT_EQ(stall->find("Number")->getComponent<WorldText>()->text, std::string(1, name[5]));
    }
    EXPECT_LT(world.findNode("Stall3")->getComponent<MeshRenderer>()->material()->color.a, 1);
    for (const char* name :
         {"Floor", "Spot", "Waiting", "Walker", "Bubble", "Money", "Loading", "UseRing", "SoundButton"})
        EXPECT_TRUE(world.findNode(name)) << name;
}

TEST_F(PreviewScene, MovesTheWalkerSpinsTheRingAndRepeatsTheBurst) {
    SceneNode& walker = *world.findNode("Walker");
    SceneNode& ring = *world.findNode("Loading");
    auto& burst = *world.findNode("Burst")->getComponent<ParticleEffect>();
    const Vec3 start = walker.position();
    world.advance(2);
    EXPECT_GT(walker.position().x, start.x + 1);
    // There and back: after a full round trip the walker is home again, never having left its line.
    world.advance(6);
    EXPECT_NEAR(walker.position().x, start.x, 1e-3f);
    EXPECT_NEAR(walker.position().z, start.z, 1e-5f);
    // The ring turns clockwise at 200 degrees a second: 8 s make 1600 degrees, 160 short of 5 turns.
    EXPECT_NEAR(wrapDegrees(ring.localEulerAngles().z), 200, 0.5f);
    // Played at the start and every 1.5 s: 0, 1.5, ..., 7.5.
    EXPECT_EQ(burst.playCount(), 6);
    EXPECT_TRUE(burst.isPlaying());
}

TEST_F(PreviewScene, TheButtonPlaysASound) {
    const ScreenRect r = world.findNode("SoundButton")->getComponent<UIRect>()->screenRect();
    world.input().pointerDown(r.center());
    world.input().pointerUp(r.center());
    world.advance(1.0 / 60);
    EXPECT_EQ(sound->plays(), 1);
    // A touch elsewhere plays nothing.
    world.input().pointerDown(Vec2(5, 480));
    world.input().pointerUp(Vec2(5, 480));
    world.advance(1.0 / 60);
    EXPECT_EQ(sound->plays(), 1);
}

} // namespace
} // namespace sk
