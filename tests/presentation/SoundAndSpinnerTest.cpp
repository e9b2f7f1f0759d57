/*
 * Checks which sounds play, on which of four audio players, and how the loading spinner turns.
 * Most sound tests share a fixture that builds the sound node in a fresh world and gives each type
 * its own named clip, so the name a player or the played list reports shows what sounded. The
 * sound component needs its set-up call before it plays, and set-up leaves sound on but the music
 * silent. Tests that install an audio device do so before building the sounds and remove it
 * afterwards, because the device is shared by the whole process.
 */
#include "engine/core/World.h"
#include "engine/scene/AudioSource.h"
#include "engine/scene/SilentAudioDevice.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/UIButton.h"
#include "engine/ui/UIRect.h"
#include "prefabs/HudPrefab.h"
#include "presentation/KvLoadingCircle.h"
#include "presentation/KvSound.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

namespace sk {
namespace {

using SoundType = KvSound::SoundType;

// Only the name is filled in, since the tests tell clips apart by name and need no samples.
AudioClipPtr clip(const char* name) {
    auto c = std::make_shared<AudioClip>();
    c->name = name;
    return c;
}

// Member order matters: root is made from world and sound from root, and C++ initialises members
// in the order they are declared. The constructor body runs last and puts the test clips over
// whatever addSound gave.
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
        sound.selectClip = clip("select");
        sound.sitClip = clip("sit");
        sound.doorClip = clip("door");
        sound.flushClip = clip("flush");
        sound.purchaseClip = clip("purchase");
        sound.rewardClip = clip("reward");
        sound.finishClip = clip("finish");
        sound.background1 = clip("music1");
        sound.background2 = clip("music2");
    }
    // The lookup is dereferenced unchecked, so the name must be that of a player node under root.
    AudioSource& player(const char* name) { return *root.find(name)->getComponent<AudioSource>(); }
    // Sums all four players, so a total of 0 shows silence everywhere and not just on the expected
    // player.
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
    // Addresses are compared, so set-up must have found these very components and not equal
    // copies.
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
    for (int t = 0; t <= 9; ++t)
        f.sound.play(SoundType(t));
    EXPECT_EQ(f.totalPlays(), 0);

    // Second half: set-up turns sound on and setSound turns it off again. Players and clips are
    // now all in place, so the switch alone accounts for the silence.
    f.sound.firstSetting();
    f.sound.setSound(false);
    for (int t = 0; t <= 9; ++t)
        f.sound.play(SoundType(t));
    EXPECT_EQ(f.totalPlays(), 0);
}

// One row of the table below; clip is compared only when player is not null.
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
    if (!c.player) {
        EXPECT_EQ(f.totalPlays(), 0);
        return;
    }
    // A total of 1 together with a count of 1 on the named player rules out a second sound on any
    // of the others.
    EXPECT_EQ(f.totalPlays(), 1);
    AudioSource& player = f.player(c.player);
    EXPECT_EQ(player.playCount(), 1);
    // Asserted, not merely expected, because the next line dereferences the clip.
    ASSERT_TRUE(player.lastClip());
    EXPECT_EQ(player.lastClip()->name, c.clip);
}

// Three rows expect silence: None, the cast value 42, and BallStart, which stays silent although
// the fixture gives it a clip. BallBomb alone goes to GameSound; the other sounding types share
// GameSound2.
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
                                           PlayCase{SoundType::Select, "GameSound2", "select"},
                                           PlayCase{SoundType::Sit, "GameSound2", "sit"},
                                           PlayCase{SoundType::Door, "GameSound2", "door"},
                                           PlayCase{SoundType::Flush, "GameSound2", "flush"},
                                           PlayCase{SoundType::Purchase, "GameSound2", "purchase"},
                                           PlayCase{SoundType::Reward, "GameSound2", "reward"},
                                           PlayCase{SoundType::FinishReady, "GameSound2", "finish"},
                                           PlayCase{SoundType(42), nullptr, ""}));

TEST(KvSound, AMissingClipPlaysNothing) {
    SoundFixture f;
    f.sound.firstSetting();
    // Cleared after set-up, one clip for each game player: goldAdd would sound on GameSound2 and
    // ballBomb on GameSound.
    f.sound.goldAdd = nullptr;
    f.sound.ballBomb = nullptr;
    f.sound.play(SoundType::GoldInscrease);
    f.sound.play(SoundType::BallBomb);
    EXPECT_EQ(f.totalPlays(), 0);
}

// Copies each string_view into a string, so the result does not depend on how long the viewed
// names live.
std::vector<std::string> playedSince(const KvSound& sound, uint64_t since) {
    std::vector<std::string> names;
    sound.forEachPlayedSince(since, [&](std::string_view n) { names.emplace_back(n); });
    return names;
}

TEST(KvSound, KeepsTheNamesOfWhatItPlayedAndOnlyTheReportMovesOnFromThem) {
    SoundFixture f;
    f.sound.firstSetting();
    f.sound.play(SoundType::Select);
    f.sound.play(SoundType::None);
    f.sound.play(SoundType::GoldNo);
    EXPECT_EQ(f.sound.playedCount(), 2u) << "only what sounded counts";
    // None was asked for between the two sounds and leaves no gap or empty entry in the list.
    EXPECT_EQ(playedSince(f.sound, f.sound.reportedCount()), (std::vector<std::string>{"select", "goldNo"}));
    EXPECT_EQ(playedSince(f.sound, f.sound.reportedCount()).size(), 2u) << "reading takes nothing away";
    // Moves the reported count up to what has been played, so the same query now starts after both
    // names and finds nothing.
    f.sound.markReported();
    EXPECT_TRUE(playedSince(f.sound, f.sound.reportedCount()).empty());
    f.sound.setSound(false);
    f.sound.play(SoundType::Select);
    EXPECT_TRUE(playedSince(f.sound, f.sound.reportedCount()).empty()) << "nothing sounds while off";

    // A long stretch unreported keeps its latest names.
    f.sound.setSound(true);
    // Five more plays than the list holds, with no report in between, so the oldest names must
    // drop out. Even steps play Door and odd ones Sit; the last step is keptNames + 4, so ending
    // on "door" relies on keptNames being even.
    for (uint64_t i = 0; i < KvSound::keptNames + 5; ++i)
        f.sound.play(i % 2 ? SoundType::Sit : SoundType::Door);
    const auto kept = playedSince(f.sound, f.sound.reportedCount());
    ASSERT_EQ(kept.size(), KvSound::keptNames);
    EXPECT_EQ(kept.back(), "door");
}

TEST(KvSound, TheMusicLoopsWhileItsSwitchIsOn) {
    // The test keeps its own pointer to the device so that it can still count loops after the
    // fixture is gone.
    auto device = std::make_shared<SilentAudioDevice>();
    AudioDevice::install(device);
    {
        SoundFixture f;
        f.sound.firstSetting();
        EXPECT_FALSE(f.sound.musicPlaying()) << "set-up alone plays nothing";
        f.sound.setMusic(true);
        EXPECT_TRUE(f.sound.musicPlaying());
        // Asks for the music while it is already playing; a second loop here would double it.
        f.sound.playBackGround();
        EXPECT_EQ(device->loopCount(), 1) << "asked again, the one loop goes on";
        f.sound.setMusic(false);
        EXPECT_FALSE(f.sound.musicPlaying());
        EXPECT_EQ(device->loopCount(), 0);
        // Left on deliberately, so that the fixture is destroyed at the end of this block with its
        // loop running.
        f.sound.setMusic(true);
    }
    // Checked while the device is still installed, so the drop to 0 comes from destroying the
    // player and not from removing the device.
    EXPECT_EQ(device->loopCount(), 0) << "the music stops with its player";
    AudioDevice::install(nullptr);
}

TEST(KvSound, EveryButtonClickPlaysTheButtonSound) {
    SoundFixture f;
    f.sound.firstSetting();
    SceneNode& canvasNode = f.world.createNode("Canvas");
    canvasNode.addComponent<Canvas>();
    auto& rect = f.world.createNode("Button", &canvasNode).addComponent<UIRect>();
    // Stretched over the canvas, so the press at (10, 10) lands on the button without setting its
    // size.
    rect.stretch = true;
    int clicks = 0;
    rect.node().addComponent<UIButton>().onClick = [&] { ++clicks; };
    f.world.advance(0.1);
    f.world.input().pointerDown(Vec2(10, 10));
    // A frame runs between press and release, so the two reach the button as separate steps of one
    // click.
    f.world.frame(1.0f / 60);
    f.world.input().pointerUp(Vec2(10, 10));
    f.world.frame(1.0f / 60);
    EXPECT_EQ(clicks, 1);
    // Counting from 0 lists everything played so far. The test never calls play itself, so the one
    // "click" came from the button press.
    EXPECT_EQ(playedSince(f.sound, 0), (std::vector<std::string>{"click"}));
}

// Skips the fixture, whose test clips would hide whether addSound supplies its own.
TEST(KvSound, TheGameBuildGivesTheCoinAndButtonSounds) {
    World world;
    KvSound& sound = HudPrefab::addSound(world.createNode("Game"));
    EXPECT_TRUE(sound.goldAdd);
    EXPECT_TRUE(sound.goldNo);
    EXPECT_TRUE(sound.buttonClickClip);
    EXPECT_TRUE(sound.fireworks);
    for (const AudioClipPtr* clip :
         {&sound.selectClip, &sound.sitClip, &sound.doorClip, &sound.flushClip, &sound.purchaseClip,
          &sound.rewardClip, &sound.finishClip, &sound.background1})
        EXPECT_TRUE(*clip);
}

// A device that counts as heard, so the game's sound set is made with its samples.
class HeardDevice : public SilentAudioDevice {
  public:
    // This answer is the only difference from the silent device, so any change in the clips made
    // comes from it.
    bool audible() const override { return true; }
};

TEST(KvSound, TheGameBuildSynthesisesSamplesOnlyForADeviceThatIsHeard) {
    // Each pass installs its device before addSound, since the choice to make samples is taken
    // while the sounds are built.
    for (const bool heard : {false, true}) {
        if (heard)
            AudioDevice::install(std::make_shared<HeardDevice>());
        else
            AudioDevice::install(std::make_shared<SilentAudioDevice>());
        World world;
        KvSound& sound = HudPrefab::addSound(world.createNode("Game"));
        for (const AudioClipPtr* clip :
             {&sound.goldAdd, &sound.fireworks, &sound.flushClip, &sound.background1}) {
            ASSERT_TRUE(*clip);
            // Played by name either way: the headless state lists what was played.
            EXPECT_FALSE((*clip)->name.empty());
            // Samples must be empty exactly when the device is not heard: empty for the silent
            // device, filled for the heard one.
            EXPECT_EQ((*clip)->samples.empty(), !heard) << (*clip)->name << (heard ? " heard" : " silent");
        }
        EXPECT_EQ(sound.background1->name, "music");
    }
    AudioDevice::install(nullptr);
}

// ---- Loading spinner -------------------------------------------------------------------------------

// The signed difference of two angles in degrees, -180..180.
float angleBetween(float a, float b) {
    // Adding 540, a full turn plus a half, keeps the fmod argument positive for a difference above
    // -540. For 350 and 10: 340 + 540 = 880, which leaves 160, and taking off 180 gives -20, the
    // short way round.
    return std::fmod(a - b + 540.0f, 360.0f) - 180.0f;
}

// The direction's sign sets which way z turns, and degrees is the angle expected after that many
// frames of 1/60 s.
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
    // The test never sets this reference, so the spinner must have taken its own node.
    EXPECT_EQ(spinner.rectComponent.get(), &node);
    const Vec3 e = node.localEulerAngles();
    EXPECT_NEAR(angleBetween(e.x, 0), 0, 1e-3f);
    EXPECT_NEAR(angleBetween(e.y, 0), 0, 1e-3f);
    // Compared as a wrapped difference because one heading has several values: 27 frames backwards
    // give -90, which may read as 270, and 108 frames give 360, the same as 0.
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
    // The parent is hidden, not the spinner's own node, so the test covers a spinner stopped
    // through its screen.
    screen.setActive(false);
    const float z = node.localEulerAngles().z;
    // Half a second would turn a running spinner by 100 degrees, far too much to pass as
    // unchanged.
    world.advance(0.5);
    EXPECT_FLOAT_EQ(node.localEulerAngles().z, z);
}

} // namespace
} // namespace sk
