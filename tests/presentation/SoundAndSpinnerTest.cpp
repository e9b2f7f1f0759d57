/*
 * Checks two presentation pieces in a real World: which clip KvSound plays on which player, and
 * how KvLoadingCircle turns its node. The sound tests build the prefab's sound object, name its
 * clips, run firstSetting() to find the players and switch sound on, then call play() and read the
 * players' counts and last clip. Order matters there, since play() stays silent until the set-up
 * has run. The spinner tests step the world's clock and compare the node's angles with the turn
 * expected for that time.
 */
#include "engine/core/World.h"
#include "engine/scene/AudioSource.h"
#include "prefabs/HudPrefab.h"
#include "presentation/KvLoadingCircle.h"
#include "presentation/KvSound.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>

namespace sk {
namespace {

using SoundType = KvSound::SoundType;

AudioClipPtr clip(const char* name) {
    auto c = std::make_shared<AudioClip>();
    c->name = name;
    return c;
}

// Each test gets its own world, so play counts start at zero. The members depend on their order:
// root is made in world, and sound is added to root.
struct SoundFixture {
    World world;
    SceneNode& root = world.createNode("Game");
    KvSound& sound = HudPrefab::addSound(root);

    SoundFixture() {
        // Distinct clips, so each type shows which one it played.
        sound.buttonClickClip = clip("click");
        sound.goldAdd = clip("goldAdd");
        sound.goldNo = clip("goldNo");
        sound.ballPassed = clip("ballPassed");
        sound.ballDestroy = clip("ballDestroy");
        sound.ballBomb = clip("ballBomb");
        sound.fireworks = clip("fireworks");
        sound.ballStart = clip("ballStart");
        sound.background1 = clip("music1");
        sound.background2 = clip("music2");
    }
    // The name must be that of a node find() reaches from the root and that carries an
    // AudioSource, as neither lookup is checked before it is dereferenced.
    AudioSource& player(const char* name) { return *root.find(name)->getComponent<AudioSource>(); }
    int totalPlays() {
        int n = 0;
        for (const char* name : {"BackgroundSound", "BackgroundSound2", "GameSound", "GameSound2"})
            n += player(name).playCount();
        return n;
    }
};

TEST(KvSound, SetUpFindsItsPlayersAndGivesTheMusicWithoutPlayingIt) {
    SoundFixture f;
    f.sound.firstSetting();
    EXPECT_TRUE(f.sound.isSound);
    EXPECT_EQ(f.sound.sourceBackground.get(), &f.player("BackgroundSound"));
    EXPECT_EQ(f.sound.sourceBackground2.get(), &f.player("BackgroundSound2"));
    EXPECT_EQ(f.sound.sourceGame.get(), &f.player("GameSound"));
    EXPECT_EQ(f.sound.sourceGame2.get(), &f.player("GameSound2"));
    EXPECT_EQ(f.player("BackgroundSound").clip->name, "music1");
    EXPECT_EQ(f.player("BackgroundSound2").clip->name, "music2");
    EXPECT_EQ(f.totalPlays(), 0);
}

TEST(KvSound, PlaysNothingWhileSoundIsOff) {
    SoundFixture f;
    // Players wired but not set up: sound is still off.
    f.sound.sourceGame = f.player("GameSound");
    f.sound.sourceGame2 = f.player("GameSound2");
    // With both game players wired, the silence can't be put down to a missing player; it has to
    // come from the sound switch.
    for (int t = 0; t <= 9; ++t)
        f.sound.play(SoundType(t));
    EXPECT_EQ(f.totalPlays(), 0);

    // The same silence must hold when sound was on and is then switched off, not just before the
    // set-up.
    f.sound.firstSetting();
    f.sound.setSound(false);
    for (int t = 0; t <= 9; ++t)
        f.sound.play(SoundType(t));
    EXPECT_EQ(f.totalPlays(), 0);
}

// One row of the table below. When player is null the clip is not looked at, so those rows leave
// it empty.
struct PlayCase {
    SoundType type;
    const char* player; // null: nothing plays
    const char* clip;
};

class KvSoundPlay : public ::testing::TestWithParam<PlayCase> {};

TEST_P(KvSoundPlay, PlaysTheTypesClipOnceOnItsPlayer) {
    const PlayCase& c = GetParam();
    SoundFixture f;
    f.sound.firstSetting();
    f.sound.play(c.type);
    // Leaves before the lookup below, which needs a real node name.
    if (!c.player) {
        EXPECT_EQ(f.totalPlays(), 0);
        return;
    }
    // The total covers all four players, so a clip that also sounded on a second one would fail
    // here even if the expected player's own count is 1.
    EXPECT_EQ(f.totalPlays(), 1);
    AudioSource& player = f.player(c.player);
    EXPECT_EQ(player.playCount(), 1);
    // Stops the test if there is no clip, because the next line reads through it.
    ASSERT_TRUE(player.lastClip());
    EXPECT_EQ(player.lastClip()->name, c.clip);
}

// BallBomb is the one row on GameSound; the other audible rows use GameSound2. BallStart stays
// silent although the fixture gives it a clip, and 42 shows that a value without a case of its own
// is ignored.
INSTANTIATE_TEST_SUITE_P(Types, KvSoundPlay,
                         ::testing::Values(PlayCase{SoundType::None, nullptr, ""},
                                           PlayCase{SoundType::Buttonclick, "GameSound2", "click"},
                                           PlayCase{SoundType::GoldInscrease, "GameSound2", "goldAdd"},
                                           PlayCase{SoundType::GoldNo, "GameSound2", "goldNo"},
                                           PlayCase{SoundType::BallStart, nullptr, ""},
                                           PlayCase{SoundType::BallPassed, "GameSound2", "ballPassed"},
                                           PlayCase{SoundType::BallDestroy, "GameSound2", "ballDestroy"},
                                           PlayCase{SoundType::BallBomb, "GameSound", "ballBomb"},
                                           PlayCase{SoundType::Fireworks, "GameSound2", "fireworks"},
                                           PlayCase{SoundType(42), nullptr, ""}));

TEST(KvSound, AMissingClipPlaysNothing) {
    SoundFixture f;
    f.sound.firstSetting();
    // Cleared after the set-up, one clip for each game player: goldAdd would go to GameSound2 and
    // ballBomb to GameSound.
    f.sound.goldAdd = nullptr;
    f.sound.ballBomb = nullptr;
    f.sound.play(SoundType::GoldInscrease);
    f.sound.play(SoundType::BallBomb);
    EXPECT_EQ(f.totalPlays(), 0);
}

// Works without the fixture, whose constructor would overwrite the very clips checked here.
TEST(KvSound, TheGameBuildGivesTheCoinAndButtonSounds) {
    World world;
    KvSound& sound = HudPrefab::addSound(world.createNode("Game"));
    EXPECT_TRUE(sound.goldAdd);
    EXPECT_TRUE(sound.goldNo);
    EXPECT_TRUE(sound.buttonClickClip);
    EXPECT_TRUE(sound.fireworks);
}

// ---- Loading spinner -------------------------------------------------------------------------------

// The signed difference of two angles in degrees, -180..180.
float angleBetween(float a, float b) {
    // Adding 540 (360 + 180) keeps fmod's argument positive for differences above -540, where a
    // negative one would give a negative remainder. For 350 and 10: 340 + 540 = 880, the remainder
    // is 160, and 160 - 180 = -20.
    return std::fmod(a - b + 540.0f, 360.0f) - 180.0f;
}

struct SpinCase {
    int32_t direction;
    int frames;
    float degrees;
};

class LoadingSpin : public ::testing::TestWithParam<SpinCase> {};

TEST_P(LoadingSpin, TurnsAboutItsOwnZAtItsSpeed) {
    const SpinCase& c = GetParam();
    World world;
    SceneNode& node = world.createNode("Spinner");
    node.setLocalEulerAngles(Vec3(20, 30, 0)); // x and y are put back to 0
    auto& spinner = node.addComponent<KvLoadingCircle>();
    spinner.rotateDirection = c.direction;
    for (int i = 0; i < c.frames; ++i)
        world.frame(1.0f / 60);
    EXPECT_EQ(spinner.rectComponent.get(), &node);
    const Vec3 e = node.localEulerAngles();
    EXPECT_NEAR(angleBetween(e.x, 0), 0, 1e-3f);
    EXPECT_NEAR(angleBetween(e.y, 0), 0, 1e-3f);
    // Compared as a wrapped difference, so -90 and 270 count as the same angle and the full turn
    // of 108 frames matches 0.
    EXPECT_NEAR(angleBetween(e.z, c.degrees), 0, 1e-2f);
}

// 200 degrees a second: 3.33 a frame at 60 frames a second, a full turn in 1.8 s.
INSTANTIATE_TEST_SUITE_P(Speeds, LoadingSpin,
                         ::testing::Values(SpinCase{1, 1, 200.0f / 60}, SpinCase{1, 27, 90},
                                           SpinCase{-1, 27, -90}, SpinCase{1, 108, 0}));

TEST(LoadingSpin, StandsStillWhileItsScreenIsHidden) {
    World world;
    SceneNode& screen = world.createNode("Loading");
    SceneNode& node = world.createNode("Spinner", &screen);
    node.addComponent<KvLoadingCircle>();
    world.advance(0.1);
    screen.setActive(false);
    // Read after the screen is hidden and once the ring has already turned, so the half second
    // that follows must leave this angle as it is. Only the parent is switched off, which shows
    // that hiding it is enough.
    const float z = node.localEulerAngles().z;
    world.advance(0.5);
    EXPECT_FLOAT_EQ(node.localEulerAngles().z, z);
}

} // namespace
} // namespace sk
