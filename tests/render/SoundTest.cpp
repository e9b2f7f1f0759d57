#include "engine/backends/openal/OpenAlAudioDevice.h"
#include "engine/core/Log.h"
#include "engine/core/ScopedLogCapture.h"
#include "engine/scene/SilentAudioDevice.h"
#include "prefabs/SoundClips.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <gtest/gtest.h>
#include <vector>

namespace sk {
namespace {

TEST(SoundClips, AreAudibleShortAndStartAndEndWithoutAClick) {
    struct Case {
        const char* name;
        AudioClipPtr (*make)(bool);
        float minSeconds, maxSeconds;
    };
    const Case cases[] = {
        {"coin", SoundClips::coin, 0.1f, 1.0f},         {"click", SoundClips::click, 0.01f, 0.2f},
        {"buzz", SoundClips::buzz, 0.1f, 1.0f},         {"fireworks", SoundClips::fireworks, 0.5f, 3.0f},
        {"select", SoundClips::select, 0.05f, 0.5f},    {"sit", SoundClips::sit, 0.05f, 0.5f},
        {"door", SoundClips::door, 0.1f, 1.0f},         {"flush", SoundClips::flush, 0.3f, 1.5f},
        {"purchase", SoundClips::purchase, 0.2f, 1.0f}, {"reward", SoundClips::reward, 0.2f, 1.5f},
        {"finish", SoundClips::finish, 0.2f, 1.5f},     {"music", SoundClips::music, 2.0f, 10.0f},
    };
    for (const Case& c : cases) {
        const AudioClipPtr clip = c.make(true);
        ASSERT_TRUE(clip) << c.name;
        EXPECT_EQ(clip->name, c.name);
        EXPECT_EQ(clip->sampleRate, SoundClips::sampleRate);
        EXPECT_GE(clip->seconds(), c.minSeconds) << c.name;
        EXPECT_LE(clip->seconds(), c.maxSeconds) << c.name;
        int peak = 0;
        for (int16_t s : clip->samples)
            peak = std::max(peak, std::abs(int(s)));
        EXPECT_GT(peak, 8000) << c.name << " is too quiet";
        EXPECT_LE(peak, 32000) << c.name << " clips";
        // The synthesiser clamps at 32000: a peak there is a wave cut flat, heard as distortion.
        EXPECT_LT(peak, 32000) << c.name << " is cut flat at full scale";
        EXPECT_LT(std::abs(int(clip->samples.front())), 200) << c.name;
        EXPECT_LT(std::abs(int(clip->samples.back())), 200) << c.name;
        // Made the same way every time (the noise has a fixed seed).
        EXPECT_EQ(c.make(true)->samples, clip->samples) << c.name;
        // For a device no one hears: the same clip by name, without its samples.
        const AudioClipPtr unheard = c.make(false);
        EXPECT_EQ(unheard->name, c.name);
        EXPECT_EQ(unheard->sampleRate, SoundClips::sampleRate);
        EXPECT_TRUE(unheard->samples.empty()) << c.name;
    }
}

int peakOf(const AudioClip& clip) {
    int peak = 0;
    for (int16_t s : clip.samples)
        peak = std::max(peak, std::abs(int(s)));
    return peak;
}

// Each effect at its playback volume, and the loudest that are likely heard at once (a coin landing as
// a customer leaves its stall and the next one is picked, the fireworks over the last coins) over the
// music, stay under full scale even with every peak at the same instant.
TEST(SoundClips, TheLoudestEffectsTogetherOverTheMusicDoNotClip) {
    const AudioClipPtr effects[] = {SoundClips::coin(),      SoundClips::click(),  SoundClips::buzz(),
                                    SoundClips::fireworks(), SoundClips::select(), SoundClips::sit(),
                                    SoundClips::door(),      SoundClips::flush(),  SoundClips::purchase(),
                                    SoundClips::reward(),    SoundClips::finish()};
    std::vector<float> peaks;
    for (const AudioClipPtr& clip : effects) {
        const float peak = float(peakOf(*clip)) / 32768.0f * SoundClips::effectsVolume;
        EXPECT_LT(peak, 0.5f) << clip->name << " alone takes more than half the headroom";
        peaks.push_back(peak);
    }
    std::sort(peaks.rbegin(), peaks.rend());
    const float music = float(peakOf(*SoundClips::music())) / 32768.0f * SoundClips::musicVolume;
    EXPECT_LT(music, 0.15f) << "the music is meant to stay quiet under the effects";
    EXPECT_LT(peaks[0] + peaks[1] + peaks[2] + music, 1.0f) << "three loudest effects over the music";
}

// The music loop's end runs into its start: no step between its last and first sample bigger than its
// steps elsewhere.
TEST(SoundClips, TheMusicLoopsWithoutASeam) {
    const AudioClipPtr music = SoundClips::music();
    ASSERT_GT(music->samples.size(), 2u);
    int largestStep = 0;
    for (size_t i = 1; i < music->samples.size(); ++i)
        largestStep = std::max(largestStep, std::abs(int(music->samples[i]) - int(music->samples[i - 1])));
    const int seam = std::abs(int(music->samples.front()) - int(music->samples.back()));
    EXPECT_LE(seam, largestStep);
    EXPECT_LT(seam, 200);
}

// The test environment selects OpenAL Soft's null output (ALSOFT_DRIVERS=null), a real device that
// plays into nothing.
class OpenAlDevice : public ::testing::Test {
  protected:
    void SetUp() override {
        device = OpenAlAudioDevice::create();
        al = dynamic_cast<OpenAlAudioDevice*>(device.get());
        if (!al)
            GTEST_SKIP() << "no OpenAL device opens here (run with ALSOFT_DRIVERS=null)";
    }
    std::shared_ptr<AudioDevice> device;
    OpenAlAudioDevice* al = nullptr;
};

TEST_F(OpenAlDevice, OverlapsPlaysOnAPoolOfVoicesWithOneBufferPerClip) {
    const AudioClipPtr coin = SoundClips::coin(), fireworks = SoundClips::fireworks();
    al->play(coin, 1);
    al->play(coin, 1);
    al->play(fireworks, 0.5f);
    EXPECT_EQ(al->playingCount(), 3);
    EXPECT_EQ(al->cachedClipCount(), 2);
    // More plays than voices: the oldest voice is taken over, nothing fails.
    for (int i = 0; i < OpenAlAudioDevice::voiceCount + 5; ++i)
        al->play(fireworks, 1);
    EXPECT_EQ(al->playingCount(), OpenAlAudioDevice::voiceCount);
    EXPECT_EQ(al->cachedClipCount(), 2);
    // Nothing to play: an empty clip, no clip, no volume.
    auto empty = std::make_shared<AudioClip>();
    al->setMuted(true);
    al->setMuted(false);
    al->play(empty, 1);
    al->play(nullptr, 1);
    al->play(coin, 0);
    EXPECT_EQ(al->playingCount(), 0);
}

TEST_F(OpenAlDevice, MutingStopsAndSilencesAndFinishedClipsLoseTheirBuffers) {
    AudioClipPtr coin = SoundClips::coin();
    al->play(coin, 1);
    EXPECT_EQ(al->playingCount(), 1);
    al->setMuted(true);
    EXPECT_TRUE(al->muted());
    EXPECT_EQ(al->playingCount(), 0);
    al->play(coin, 1);
    EXPECT_EQ(al->playingCount(), 0);
    al->setMuted(false);
    EXPECT_FALSE(al->muted());

    // A clip still held keeps its buffer; one nobody holds any more loses it once its voice is done.
    al->update();
    EXPECT_EQ(al->cachedClipCount(), 1);
    coin.reset();
    al->update();
    EXPECT_EQ(al->cachedClipCount(), 0);
    // A new clip, perhaps at the old one's address, gets its own buffer.
    coin = SoundClips::click();
    al->play(coin, 1);
    EXPECT_EQ(al->cachedClipCount(), 1);
}

TEST_F(OpenAlDevice, LoopsPlayOnTheirOwnSourcesUntilStoppedAndWaitOutAMute) {
    const AudioClipPtr music = SoundClips::music();
    const int loop = al->startLoop(music, 0.2f);
    ASSERT_NE(loop, 0);
    EXPECT_EQ(al->loopsPlaying(), 1);
    // Effects filling every voice do not take the loop's source.
    for (int i = 0; i < OpenAlAudioDevice::voiceCount + 3; ++i)
        al->play(SoundClips::click(), 1);
    EXPECT_EQ(al->loopsPlaying(), 1);
    al->setMuted(true);
    EXPECT_EQ(al->loopsPlaying(), 0);
    al->setMuted(false);
    EXPECT_EQ(al->loopsPlaying(), 1) << "a loop comes back when the sound does";
    al->stopLoop(loop);
    EXPECT_EQ(al->loopsPlaying(), 0);
    al->stopLoop(loop); // twice is harmless
    EXPECT_EQ(al->startLoop(std::make_shared<AudioClip>(), 1), 0) << "an empty clip starts nothing";
}

// Without any output the factory logs one line and returns the silent device; run in a fresh process
// so OpenAL reads the driver list anew.
TEST(OpenAlDeviceFallback, NoDeviceGivesTheSilentDeviceAndOneLogLine) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    auto run = [] {
        setenv("ALSOFT_DRIVERS", "no-such-driver", 1);
        ScopedLogCapture log;
        auto device = OpenAlAudioDevice::create();
        const bool silent = dynamic_cast<SilentAudioDevice*>(device.get()) != nullptr;
        const bool logged =
            log.lines().size() == 1 && log.contains("sound: no audio device, playing silently");
        device->play(SoundClips::click(), 1);
        return silent && logged;
    };
    EXPECT_EXIT(std::exit(run() ? 0 : 1), ::testing::ExitedWithCode(0), "");
}

} // namespace
} // namespace sk
