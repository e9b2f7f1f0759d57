#pragma once
// The game's sound effects, synthesised at start-up so the repository ships no recordings.

#include "engine/scene/AudioClip.h"

namespace sk {

class SoundClips {
  public:
    static constexpr int sampleRate = 44100;
    // Two bright rising tones: money arrives.
    static AudioClipPtr coin();
    // A short tick: a button press.
    static AudioClipPtr click();
    // A low, soft buzz: not allowed.
    static AudioClipPtr buzz();
    // A whoosh, then crackling bursts: a level finished.
    static AudioClipPtr fireworks();
};

} // namespace sk
