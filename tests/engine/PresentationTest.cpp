#include "engine/core/World.h"
#include "engine/scene/Animator.h"
#include "engine/scene/AudioDevice.h"
#include "engine/scene/AudioSource.h"
#include "engine/scene/MeshRenderer.h"
#include "engine/scene/ParticleEffect.h"
#include "engine/scene/SilentAudioDevice.h"
#include "engine/ui/Sprite.h"

#include <gtest/gtest.h>

namespace sk {
namespace {

TEST(MeshRenderer, SharedMaterialsChangeTogether) {
    World world;
    MaterialPtr shared = makeMaterial(Rgba(1, 0, 0, 1));
    auto& a = world.createNode("a").addComponent<MeshRenderer>(MeshShape::Box, shared);
    auto& b = world.createNode("b").addComponent<MeshRenderer>(MeshShape::Sphere, shared);
    a.material()->color = Rgba(0, 1, 0, 0.35f);
    EXPECT_EQ(b.material()->color, Rgba(0, 1, 0, 0.35f));
    b.setMaterial(makeMaterial(Rgba(1)));
    EXPECT_NE(a.material(), b.material());
}

TEST(MeshRenderer, WorldBoundsFollowTheTransform) {
    World world;
    SceneNode& n = world.createNode("n");
    n.setPosition({1, 2, 3});
    n.setLocalScale({2, 4, 6});
    n.setLocalEulerAngles({0, 90, 0}); // x and z sizes swap
    const Bounds b = n.addComponent<MeshRenderer>(MeshShape::Box).worldBounds();
    EXPECT_NEAR(b.center.x, 1, 1e-5);
    EXPECT_NEAR(b.extents.x, 3, 1e-5);
    EXPECT_NEAR(b.extents.y, 2, 1e-5);
    EXPECT_NEAR(b.extents.z, 1, 1e-5);
}

TEST(ParticleEffect, PlaysWithChildrenAndEndsAfterItsDuration) {
    World world;
    SceneNode& fx = world.createNode("fx");
    auto& parent = fx.addComponent<ParticleEffect>();
    auto& child = world.createNode("spark", &fx).addComponent<ParticleEffect>();
    parent.duration = child.duration = 0.5f;
    parent.play();
    EXPECT_TRUE(child.isPlaying());
    parent.play(false);
    EXPECT_EQ(parent.playCount(), 2);
    EXPECT_EQ(child.playCount(), 1);
    world.advance(0.6);
    EXPECT_FALSE(parent.isPlaying());
    parent.play();
    parent.stop();
    EXPECT_FALSE(child.isPlaying());
}

TEST(Animator, BooleansDefaultFalse) {
    World world;
    auto& anim = world.createNode("a").addComponent<Animator>();
    EXPECT_FALSE(anim.getBool("isWalk"));
    anim.setBool("isWalk", true);
    EXPECT_TRUE(anim.getBool("isWalk"));
    anim.speed = 2;
    EXPECT_EQ(anim.parameters().size(), 1u);
}

TEST(AudioSource, PlaysOneShotsThroughTheInstalledDevice) {
    auto device = std::make_shared<SilentAudioDevice>();
    AudioDevice::install(device);
    World world;
    auto& source = world.createNode("s").addComponent<AudioSource>();
    auto clip = std::make_shared<AudioClip>();
    clip->samples.resize(441);
    source.playOneShot(clip);
    source.playOneShot(clip);
    source.playOneShot(nullptr); // nothing to play
    EXPECT_EQ(device->plays(), 2);
    EXPECT_EQ(source.playCount(), 2);
    EXPECT_NEAR(clip->seconds(), 0.01f, 1e-6);
    AudioDevice::install(nullptr);
}

TEST(Sprite, TexelsReadBackAndOutsideIsTransparent) {
    Sprite s(129, 129);
    const uint64_t v = s.version();
    s.fill(Rgba(0, 0, 1, 1));
    s.setPixel(128, 128, Rgba(1, 0.5f, 0, 1));
    EXPECT_GT(s.version(), v);
    const Rgba t = s.pixel(128, 128);
    EXPECT_NEAR(t.r, 1, 1e-6);
    EXPECT_NEAR(t.g, 128 / 255.0f, 1e-6);
    EXPECT_EQ(s.pixel(0, 0), Rgba(0, 0, 1, 1));
    EXPECT_EQ(s.pixel(129, 0), Rgba(0));
    EXPECT_EQ(s.pixel(-1, 5), Rgba(0));
}

} // namespace
} // namespace sk
