#include "prefabs/SoundClips.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <functional>
#include <numbers>

namespace sk {

namespace {

constexpr float twoPi = 2 * std::numbers::pi_v<float>;

// A small fixed-seed noise source: the clips come out the same on every platform and every run.
class Noise {
  public:
    float next() {
        state_ = state_ * 1664525u + 1013904223u;
        return float(state_ >> 8) / float(1u << 23) - 1.0f;
    }

  private:
    uint32_t state_ = 0x2545F491u;
};

// `seconds` of samples from `signal(t)` in -1..1, with a few milliseconds of fade at both ends so no
// clip starts or stops with a click.
AudioClipPtr synthesise(const char* name, float seconds, const std::function<float(float)>& signal) {
    auto clip = std::make_shared<AudioClip>();
    clip->name = name;
    clip->sampleRate = SoundClips::sampleRate;
    const int n = int(seconds * float(SoundClips::sampleRate));
    const int fade = SoundClips::sampleRate / 200;
    clip->samples.resize(size_t(n));
    for (int i = 0; i < n; ++i) {
        const float t = float(i) / float(SoundClips::sampleRate);
        float v = std::clamp(signal(t), -1.0f, 1.0f);
        v *= std::min({1.0f, float(i) / float(fade), float(n - 1 - i) / float(fade)});
        clip->samples[size_t(i)] = int16_t(std::lround(v * 32000.0f));
    }
    return clip;
}

float decay(float t, float rate) {
    return std::exp(-t * rate);
}

} // namespace

AudioClipPtr SoundClips::coin() {
    return synthesise("coin", 0.35f, [](float t) {
        const float first = t < 0.08f ? std::sin(twoPi * 988.0f * t) * decay(t, 20) : 0.0f;
        const float u = t - 0.08f;
        const float second = u >= 0 ? std::sin(twoPi * 1319.0f * u) * decay(u, 9) : 0.0f;
        return 0.6f * (first + second);
    });
}

AudioClipPtr SoundClips::click() {
    return synthesise("click", 0.05f,
                      [](float t) { return 0.7f * std::sin(twoPi * 1800.0f * t) * decay(t, 90); });
}

AudioClipPtr SoundClips::buzz() {
    return synthesise("buzz", 0.3f, [](float t) {
        // Two detuned low square-ish tones, softened.
        const float a = std::tanh(3.0f * std::sin(twoPi * 140.0f * t));
        const float b = std::tanh(3.0f * std::sin(twoPi * 147.0f * t));
        return 0.25f * (a + b) * decay(t, 4);
    });
}

AudioClipPtr SoundClips::fireworks() {
    auto noise = std::make_shared<Noise>();
    return synthesise("fireworks", 1.6f, [noise](float t) {
        const float n = noise->next();
        // The rising whoosh: noise swelling over the first 0.4 s.
        const float whoosh = t < 0.4f ? n * 0.3f * (t / 0.4f) : 0.0f;
        // Three bangs with crackle after them.
        float bangs = 0;
        for (float start : {0.4f, 0.75f, 1.05f}) {
            const float u = t - start;
            if (u >= 0)
                bangs += n * 0.8f * decay(u, 9) + 0.3f * std::sin(twoPi * 90.0f * u) * decay(u, 25);
        }
        return whoosh + bangs;
    });
}

} // namespace sk
