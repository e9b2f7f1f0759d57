/*
 * Drives the components a player sees or hears, and the sprites of the UI, by calling them
 * directly and reading their state back. The component tests each build a World of their own, so
 * nothing they put in a scene carries over. The audio test is the exception: it installs its
 * device through a static call and has to take it out again at the end. Events of particle effects
 * are read from a log that listener components fill in the order they are called.
 */
#include "engine/core/World.h"
#include "engine/scene/Animator.h"
#include "engine/scene/AudioDevice.h"
#include "engine/scene/AudioSource.h"
#include "engine/scene/MeshRenderer.h"
#include "engine/scene/ParticleEffect.h"
#include "engine/scene/SilentAudioDevice.h"
#include "engine/ui/Sprite.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace sk {
namespace {

// Both renderers hold the same MaterialPtr, so a colour written through one shows in the other.
// setMaterial replaces only b's pointer, which ends the sharing.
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

// Tinting one customer's or one floor's material must leave the others that share it alone.
TEST(MeshRenderer, InstanceMaterialsAreThisRenderersOwn) {
    World world;
    MaterialPtr shared = makeMaterial(Rgba(1, 1, 1, 0.5f), "body");
    auto& a = world.createNode("a").addComponent<MeshRenderer>(MeshShape::Capsule, shared);
    // The constructor filled slot 0 and this adds slot 1, so both slots start out pointing at one
    // material.
    a.materials.push_back(shared);
    auto& b = world.createNode("b").addComponent<MeshRenderer>(MeshShape::Capsule, shared);

    std::vector<MaterialPtr>& own = a.instanceMaterials();
    own[1]->color = Rgba(1, 0, 0, 0.5f);
    EXPECT_EQ(shared->color, Rgba(1, 1, 1, 0.5f));
    EXPECT_EQ(b.material(), shared);
    EXPECT_EQ(own[0]->name, "body");
    EXPECT_NE(own[0], own[1]);                                       // each slot its own copy
    EXPECT_EQ(a.instanceMaterials()[1]->color, Rgba(1, 0, 0, 0.5f)); // made once, kept
    EXPECT_EQ(a.instanceMaterial(), a.materials[0]);

    a.setMaterial(shared); // a shared material assigned later is copied at the next call
    // Only slot 0 was assigned again, so only it gets a fresh copy. Slot 1 already has its own and
    // must keep its red, which a call that copied every slot anew from the shared material would
    // lose.
    EXPECT_NE(a.instanceMaterial(), shared);
    EXPECT_EQ(a.materials[1]->color, Rgba(1, 0, 0, 0.5f));

    // A copy of the node shares the template's materials until it asks for its own.
    SceneNode& copy = world.instantiate(a.node());
    auto* c = copy.getComponent<MeshRenderer>();
    // To the copied renderer, a's own material counts as a shared one. If the mark of ownership
    // were copied along with the pointers, tinting the copy would tint a as well.
    EXPECT_EQ(c->materials[1], a.materials[1]);
    EXPECT_NE(c->instanceMaterials()[1], a.materials[1]);
    // The new copy starts from the colour of the material it replaces, here a's red and not the
    // white of the first shared one.
    EXPECT_EQ(c->materials[1]->color, Rgba(1, 0, 0, 0.5f));
}

TEST(MeshRenderer, WorldBoundsFollowTheTransform) {
    World world;
    SceneNode& n = world.createNode("n");
    n.setPosition({1, 2, 3});
    n.setLocalScale({2, 4, 6});
    n.setLocalEulerAngles({0, 90, 0}); // x and z sizes swap
    // The scaled box has half sizes 1, 2 and 3. A quarter turn about y lays the z half size along
    // x, giving extents 3, 2 and 1, while the centre stays at the node's position.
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
    // The default play() reaches the child, but play(false) stays on the parent. That leaves the
    // counts at 2 and 1, and shows that playing again while already playing still counts.
    parent.play(false);
    EXPECT_EQ(parent.playCount(), 2);
    EXPECT_EQ(child.playCount(), 1);
    world.advance(0.6);
    EXPECT_FALSE(parent.isPlaying());
    // This play starts the child again, so the child being silent afterwards can only come from
    // stop() reaching down to it.
    parent.play();
    parent.stop();
    EXPECT_FALSE(child.isPlaying());
}

TEST(ParticleEffect, PlayWithChildrenReachesEveryEffectUnderItsNodeOnly) {
    World world;
    SceneNode& gas = world.createNode("Gas");
    auto& own = gas.addComponent<ParticleEffect>();
    SceneNode& hidden = world.createNode("Hidden", &gas);
    hidden.setActive(false);
    auto& deep = world.createNode("Deep", &hidden).addComponent<ParticleEffect>();
    auto& gone = world.createNode("Gone", &gas).addComponent<ParticleEffect>();
    // The component is only marked here. No frame runs before the counts are read, and reading
    // gone.playCount() below depends on that.
    world.destroy(gone);
    auto& beside = world.createNode("Beside").addComponent<ParticleEffect>();

    own.play(true);
    EXPECT_EQ(own.playCount(), 1);
    EXPECT_EQ(deep.playCount(), 1) << "inactive effects below play too";
    EXPECT_EQ(gone.playCount(), 0) << "an effect marked for destruction does not";
    EXPECT_EQ(beside.playCount(), 0);
}

// Writes "<own node> <event> <other node>" for each particle event its node hears.
struct ParticleListener : Component {
    // Must be set before any event arrives, as both handlers write through it without a check.
    std::vector<std::string>* log = nullptr;
    void onParticleCollision(SceneNode& other) override {
        log->push_back(node().name() + " collision " + other.name());
    }
    void onParticleTrigger() override { log->push_back(node().name() + " trigger"); }
};

TEST(ParticleEffect, CollisionsReachBothSidesAndTriggersTheEffectOnly) {
    World world;
    std::vector<std::string> log;
    SceneNode& fx = world.createNode("Gas");
    auto& effect = fx.addComponent<ParticleEffect>();
    fx.addComponent<ParticleListener>().log = &log;
    SceneNode& wall = world.createNode("Wall");
    wall.addComponent<ParticleListener>().log = &log;

    effect.reportCollision(wall);
    effect.reportTrigger();
    // The effect's own node hears the collision first, then the node it hit, each being given the
    // other. The trigger goes to the effect's node alone.
    EXPECT_EQ(log, (std::vector<std::string>{"Gas collision Wall", "Wall collision Gas", "Gas trigger"}));

    log.clear();
    // An inactive node hears nothing but is still reported to the effect's side. Disabling the
    // listener then silences the trigger too, so a single line remains.
    wall.setActive(false);
    effect.reportCollision(wall);
    fx.getComponent<ParticleListener>()->setEnabled(false);
    effect.reportTrigger();
    EXPECT_EQ(log, (std::vector<std::string>{"Gas collision Wall"}));
}

TEST(Animator, BooleansDefaultFalse) {
    World world;
    auto& anim = world.createNode("a").addComponent<Animator>();
    EXPECT_FALSE(anim.getBool("isWalk"));
    anim.setBool("isWalk", true);
    EXPECT_TRUE(anim.getBool("isWalk"));
    anim.speed = 2;
    // The one name that was set is the only entry; speed is a plain field and does not appear
    // among the parameters.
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
    // 441 samples in a hundredth of a second means a new clip counts 44,100 samples a second by
    // default.
    EXPECT_NEAR(clip->seconds(), 0.01f, 1e-6);
    // The installed device would otherwise stay in place for whatever test runs next. The checks
    // above are EXPECTs, so a failed one does not skip this line.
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
    // Channels are kept in 8 bits: 0.5 * 255 = 127.5 is rounded up to 128, so the value read back
    // is slightly above a half.
    EXPECT_NEAR(t.g, 128 / 255.0f, 1e-6);
    EXPECT_EQ(s.pixel(0, 0), Rgba(0, 0, 1, 1));
    // With a width of 129 the last column is 128, so 129 is the first x outside on that side and
    // -1 the first on the other.
    EXPECT_EQ(s.pixel(129, 0), Rgba(0));
    EXPECT_EQ(s.pixel(-1, 5), Rgba(0));
}

// A sprite given a painter is the picture painting at once gives, whichever read comes first, and is
// painted once, only when used.
TEST(Sprite, APainterRunsOnceAtTheFirstUseAndGivesThePictureOfPaintingAtOnce) {
    // Fills the sprite, then draws a diagonal over it. At i = 3 it writes (3, 12) with green 3/15
    // = 0.2, the texel the Pixel case reads.
    auto paint = [](Sprite& s) {
        s.fill(Rgba(0, 0, 1, 0.5f));
        for (int i = 0; i < 16; ++i)
            s.setPixel(i, 15 - i, Rgba(1, float(i) / 15, 0, 1));
    };
    Sprite eager(16, 16, "eager");
    paint(eager);
    enum class FirstUse { Data, Version, Pixel, Write };
    // Every kind of use needs a new sprite, since a painter has only one first use.
    for (const FirstUse use : {FirstUse::Data, FirstUse::Version, FirstUse::Pixel, FirstUse::Write}) {
        int runs = 0;
        Sprite lazy(16, 16, "lazy", [&](Sprite& s) {
            ++runs;
            paint(s);
        });
        // Asking whether the sprite is painted must not paint it, which the run count below
        // confirms.
        EXPECT_FALSE(lazy.painted());
        EXPECT_EQ(lazy.width(), 16); // the size needs no painting
        EXPECT_EQ(runs, 0);
        switch (use) {
        case FirstUse::Data:
            EXPECT_EQ(lazy.data(), eager.data());
            break;
        case FirstUse::Version:
            EXPECT_EQ(lazy.version(), eager.version());
            break;
        case FirstUse::Pixel:
            EXPECT_EQ(lazy.pixel(3, 12), eager.pixel(3, 12));
            break;
        case FirstUse::Write:
            // A write lands on the painted picture, not under it.
            lazy.setPixel(0, 0, Rgba(1));
            // The reference gets the same write and keeps it, so Write has to stay last in the
            // list: a sprite painted in a later round would lack this texel and differ.
            eager.setPixel(0, 0, Rgba(1));
            break;
        }
        EXPECT_TRUE(lazy.painted());
        EXPECT_EQ(lazy.data(), eager.data());
        // The painter's writes must raise the version just as direct ones do, or the two sprites
        // would disagree here.
        EXPECT_EQ(lazy.version(), eager.version());
        EXPECT_EQ(runs, 1);
    }
}

} // namespace
} // namespace sk
