/*
 * Plays sounds by passing numbered clips and loops to the page's audio object. A clip is handed
 * over once, on first use, and is known by its number afterwards. The device holds clips weakly,
 * so update() has to run now and then to make the page forget those the game has let go.
 */
#include "engine/backends/web/WebAudioDevice.h"

#include <emscripten/emscripten.h>

namespace sk {

namespace {

// Each does nothing on a page without the audio code.
EM_JS(void, sk_audio_create, (), {
    if (window.stallkeeperAudio)
        window.stallkeeperAudio.create();
});

// clang-format off
EM_JS(void, sk_audio_clip, (int number, const char* name, const int16_t* samples, int count, int rate), {
    if (window.stallkeeperAudio)
        window.stallkeeperAudio.clip(number, UTF8ToString(name), HEAP16.subarray(samples >> 1, (samples >> 1) + count), rate);
});
// clang-format on

EM_JS(void, sk_audio_forget, (int number), {
    if (window.stallkeeperAudio)
        window.stallkeeperAudio.forget(number);
});

EM_JS(void, sk_audio_play, (int number, float volume), {
    if (window.stallkeeperAudio)
        window.stallkeeperAudio.play(number, volume);
});

EM_JS(void, sk_audio_start_loop, (int number, int clip, float volume), {
    if (window.stallkeeperAudio)
        window.stallkeeperAudio.startLoop(number, clip, volume);
});

EM_JS(void, sk_audio_stop_loop, (int number), {
    if (window.stallkeeperAudio)
        window.stallkeeperAudio.stopLoop(number);
});

EM_JS(void, sk_audio_set_muted, (int muted), {
    if (window.stallkeeperAudio)
        window.stallkeeperAudio.setMuted(!!muted);
});

} // namespace

void WebAudioDevice::createContext() {
    sk_audio_create();
}

int WebAudioDevice::clipNumber(const AudioClipPtr& clip) {
    // 0 stands for a clip that cannot be played, and both callers then do nothing.
    if (!clip || clip->samples.empty() || clip->sampleRate <= 0)
        return 0;
    Kept& k = clips_[clip.get()];
    // The address alone proves nothing, since a new clip can be allocated where a freed one was;
    // the weak pointer must still lead to this same clip.
    if (k.number != 0 && k.clip.lock() == clip)
        return k.number;
    // A new clip, perhaps at the address of one that has gone.
    if (k.number != 0)
        sk_audio_forget(k.number);
    k.clip = clip;
    k.number = ++lastClip_;
    sk_audio_clip(k.number, clip->name.c_str(), clip->samples.data(), int(clip->samples.size()),
                  clip->sampleRate);
    return k.number;
}

void WebAudioDevice::play(const AudioClipPtr& clip, float volume) {
    // Written as a negation so that a NaN volume is turned away as well.
    if (muted_ || !(volume > 0))
        return;
    if (const int number = clipNumber(clip))
        sk_audio_play(number, volume);
}

int WebAudioDevice::startLoop(const AudioClipPtr& clip, float volume) {
    // Unlike play(), a loop is started even while muted, so it is already running when the sound
    // comes back on.
    const int number = clipNumber(clip);
    if (number == 0)
        return 0;
    sk_audio_start_loop(++lastLoop_, number, volume);
    return lastLoop_;
}

void WebAudioDevice::stopLoop(int loop) {
    sk_audio_stop_loop(loop);
}

void WebAudioDevice::setMuted(bool muted) {
    muted_ = muted;
    sk_audio_set_muted(muted ? 1 : 0);
}

void WebAudioDevice::update() {
    for (auto it = clips_.begin(); it != clips_.end();) {
        if (it->second.clip.expired()) {
            sk_audio_forget(it->second.number);
            // erase() gives the next valid position, so the iterator is advanced by hand only when
            // the entry stays.
            it = clips_.erase(it);
        } else {
            ++it;
        }
    }
}

} // namespace sk
