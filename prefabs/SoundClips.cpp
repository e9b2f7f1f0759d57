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
// clip starts or stops with a click; without `withSamples`, the clip's name and rate alone.
AudioClipPtr synthesise(bool withSamples, const char* name, float seconds,
                        const std::function<float(float)>& signal) {
    auto clip = std::make_shared<AudioClip>();
    clip->name = name;
    clip->sampleRate = SoundClips::sampleRate;
    if (!withSamples)
        return clip;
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

// A plucked note of `length` seconds started at `start`: a quick attack, an exponential fall, and a
// last stretch that brings it to exactly nothing by its end, so notes can be laid end to end.
float pluck(float t, float start, float length, float hz, float rate) {
    const float u = t - start;
    if (u < 0 || u >= length)
        return 0;
    const float attack = std::min(1.0f, u / 0.006f);
    const float tail = std::min(1.0f, (length - u) / (0.25f * length));
    const float tone = std::sin(twoPi * hz * u) + 0.25f * std::sin(twoPi * 2 * hz * u);
    return tone * attack * tail * decay(u, rate);
}

// A note's frequency by its semitone distance from A4.
float note(int semitones) {
    return 440.0f * std::pow(2.0f, float(semitones) / 12.0f);
}

} // namespace

AudioClipPtr SoundClips::coin(bool withSamples) {
    return synthesise(withSamples, "coin", 0.35f, [](float t) {
        const float first = t < 0.08f ? std::sin(twoPi * 988.0f * t) * decay(t, 20) : 0.0f;
        const float u = t - 0.08f;
        const float second = u >= 0 ? std::sin(twoPi * 1319.0f * u) * decay(u, 9) : 0.0f;
        return 0.6f * (first + second);
    });
}

AudioClipPtr SoundClips::click(bool withSamples) {
    return synthesise(withSamples, "click", 0.05f,
                      [](float t) { return 0.7f * std::sin(twoPi * 1800.0f * t) * decay(t, 90); });
}

AudioClipPtr SoundClips::buzz(bool withSamples) {
    return synthesise(withSamples, "buzz", 0.3f, [](float t) {
        // Two detuned low square-ish tones, softened.
        const float a = std::tanh(3.0f * std::sin(twoPi * 140.0f * t));
        const float b = std::tanh(3.0f * std::sin(twoPi * 147.0f * t));
        return 0.25f * (a + b) * decay(t, 4);
    });
}

AudioClipPtr SoundClips::fireworks(bool withSamples) {
    auto noise = std::make_shared<Noise>();
    return synthesise(withSamples, "fireworks", 1.6f, [noise](float t) {
        const float n = noise->next();
        // The rising whoosh: noise swelling over the first 0.4 s.
        const float whoosh = t < 0.4f ? n * 0.3f * (t / 0.4f) : 0.0f;
        // Three bangs with crackle after them.
        float bangs = 0;
        for (float start : {0.4f, 0.75f, 1.05f}) {
            const float u = t - start;
            if (u >= 0)
                bangs += n * 0.55f * decay(u, 9) + 0.25f * std::sin(twoPi * 90.0f * u) * decay(u, 25);
        }
        return whoosh + bangs;
    });
}

AudioClipPtr SoundClips::select(bool withSamples) {
    return synthesise(withSamples, "select", 0.12f, [](float t) {
        // A sine gliding up an octave, quickly gone.
        const float hz = 520.0f + 2600.0f * t;
        return 0.6f * std::sin(twoPi * hz * t) * decay(t, 28);
    });
}

AudioClipPtr SoundClips::sit(bool withSamples) {
    return synthesise(withSamples, "sit", 0.18f, [](float t) {
        const float hz = 150.0f - 250.0f * t;
        return 0.7f * std::sin(twoPi * hz * t) * decay(t, 22);
    });
}

AudioClipPtr SoundClips::door(bool withSamples) {
    auto noise = std::make_shared<Noise>();
    return synthesise(withSamples, "door", 0.3f, [noise](float t) {
        const float knock =
            0.5f * noise->next() * decay(t, 60) + 0.4f * std::sin(twoPi * 95.0f * t) * decay(t, 18);
        // The creak: a buzzy tone sliding down after the knock.
        const float u = t - 0.05f;
        const float creak =
            u >= 0 ? 0.18f * std::tanh(2.5f * std::sin(twoPi * (620.0f - 500.0f * u) * u)) * decay(u, 9)
                   : 0.0f;
        return knock + creak;
    });
}

AudioClipPtr SoundClips::flush(bool withSamples) {
    auto noise = std::make_shared<Noise>();
    auto low = std::make_shared<float>(0.0f);
    return synthesise(withSamples, "flush", 0.9f, [noise, low](float t) {
        // Noise through a one-pole low-pass: water, not hiss. It swells over 0.2 s, then drains.
        *low += 0.12f * (noise->next() - *low);
        const float swell = t < 0.2f ? t / 0.2f : decay(t - 0.2f, 3.2f);
        const float gurgle = 0.15f * std::sin(twoPi * (180.0f - 90.0f * t) * t);
        return (2.6f * *low + gurgle) * swell * 0.5f;
    });
}

AudioClipPtr SoundClips::purchase(bool withSamples) {
    return synthesise(withSamples, "purchase", 0.5f, [](float t) {
        // C6, E6, G6.
        return 0.45f * (pluck(t, 0.0f, 0.2f, note(15), 12) + pluck(t, 0.07f, 0.2f, note(19), 12) +
                        pluck(t, 0.14f, 0.36f, note(22), 8));
    });
}

AudioClipPtr SoundClips::reward(bool withSamples) {
    return synthesise(withSamples, "reward", 0.7f, [](float t) {
        // A major arpeggio over two octaves, each note ringing into the next.
        float v = 0;
        const int steps[] = {3, 7, 10, 15, 19, 22};
        for (int i = 0; i < 6; ++i)
            v += pluck(t, 0.06f * float(i), 0.34f, note(steps[i]), 10);
        return 0.3f * v;
    });
}

AudioClipPtr SoundClips::finish(bool withSamples) {
    return synthesise(withSamples, "finish", 0.75f, [](float t) {
        // G5 then C6, held, with a soft fifth under it.
        return 0.4f * (pluck(t, 0.0f, 0.18f, note(10), 10) + pluck(t, 0.16f, 0.58f, note(15), 4) +
                       0.5f * pluck(t, 0.16f, 0.58f, note(22), 5));
    });
}

AudioClipPtr SoundClips::music(bool withSamples) {
    // Eight beats at 120 a minute: a bass note on each beat, a melody on the half beats. Every note
    // ends before its slot does and the bar ends in silence as it starts, so the loop has no seam.
    constexpr float beat = 0.5f;
    return synthesise(withSamples, "music", 8 * beat, [](float t) {
        static const int bass[8] = {-21, -21, -16, -16, -14, -14, -16, -19};
        static const int tune[16] = {3, 7, 10, 7, 5, 8, 12, 8, 7, 10, 14, 10, 5, 8, 10, 7};
        const int b = std::min(7, int(t / beat));
        const int h = std::min(15, int(t / (beat / 2)));
        const float low = pluck(t, float(b) * beat, beat, note(bass[b]), 3);
        const float high = pluck(t, float(h) * beat / 2, beat / 2, note(tune[h]), 7);
        return 0.4f * low + 0.25f * high;
    });
}

} // namespace sk
