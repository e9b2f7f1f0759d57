#include "engine/backends/openal/OpenAlAudioDevice.h"
#include "engine/core/Log.h"
#include "engine/core/ScopedLogCapture.h"
#include "engine/scene/SilentAudioDevice.h"
#include "prefabs/SoundClips.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <gtest/gtest.h>

namespace sk {
namespace {

TEST(SoundClips, AreAudibleShortAndStartAndEndWithoutAClick) {
    struct Case {
        const char* name;
        AudioClipPtr (*make)();
        float minSeconds, maxSeconds;
    };
    const Case cases[] = {
        {"coin", SoundClips::coin, 0.1f, 1.0f},
        {"click", SoundClips::click, 0.01f, 0.2f},
        {"buzz", SoundClips::buzz, 0.1f, 1.0f},
        {"fireworks", SoundClips::fireworks, 0.5f, 3.0f},
    };
    for (const Case& c : cases) {
        const AudioClipPtr clip = c.make();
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
        EXPECT_LT(std::abs(int(clip->samples.front())), 200) << c.name;
        EXPECT_LT(std::abs(int(clip->samples.back())), 200) << c.name;
        // Made the same way every time (the noise has a fixed seed).
        EXPECT_EQ(c.make()->samples, clip->samples) << c.name;
    }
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
