/*
 * Sends a source's clips to the one process-wide device, holding at most one loop number per
 * source.
 */
#include "engine/scene/AudioSource.h"

#include "engine/scene/AudioDevice.h"
#include "engine/scene/SilentAudioDevice.h"

namespace sk {

namespace {
std::shared_ptr<AudioDevice>& device() {
    static std::shared_ptr<AudioDevice> d = std::make_shared<SilentAudioDevice>();
    return d;
}
} // namespace

AudioDevice& AudioDevice::current() {
    return *device();
}

void AudioDevice::install(std::shared_ptr<AudioDevice> d) {
    // Null brings back the silent device, so current() has something to dereference.
    device() = d ? std::move(d) : std::make_shared<SilentAudioDevice>();
}

std::unique_ptr<Component> AudioSource::clone() const {
    auto c = std::make_unique<AudioSource>();
    c->volume = volume;
    c->clip = clip;
    c->loop = loop;
    return c;
}

void AudioSource::play() {
    if (!loop) {
        playOneShot(clip);
        return;
    }
    // Must precede startLoop: overwriting loopId_ would leave the old loop unstoppable. A null
    // clip still ends it.
    stop();
    if (!clip)
        return;
    loopId_ = AudioDevice::current().startLoop(clip, volume);
    if (loopId_ != 0) {
        ++plays_;
        last_ = clip;
    }
}

void AudioSource::stop() {
    if (loopId_ != 0)
        AudioDevice::current().stopLoop(loopId_);
    // Zero makes a repeated stop harmless, as when onDestroy and then the destructor call it.
    loopId_ = 0;
}

void AudioSource::playOneShot(const AudioClipPtr& c, float volumeScale) {
    if (!c)
        return;
    ++plays_;
    last_ = c;
    // Volume 0.5 with scale 0.5 plays at 0.25.
    AudioDevice::current().play(c, volume * volumeScale);
}

} // namespace sk
