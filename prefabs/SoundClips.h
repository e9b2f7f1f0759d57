#pragma once
// The game's sounds, synthesised at start-up so the repository ships no recordings, and how loud each
// kind plays in the mix.

#include "engine/scene/AudioClip.h"

namespace sk {

class SoundClips {
  public:
    static constexpr int sampleRate = 44100;
    // Playback gains: the effects and the music leave headroom, so the loudest effects heard together
    // over the music stay under full scale (the sound test adds them up).
    static constexpr float effectsVolume = 0.32f;
    static constexpr float musicVolume = 0.2f;

    // Each clip below; with `withSamples` false only its name and rate, for a device that sounds
    // nothing (AudioDevice::audible): the game still plays it by name, and a headless run keeps no
    // samples no one hears.

    // Two bright rising tones: money arrives.
    static AudioClipPtr coin(bool withSamples = true);
    // A short tick: a button press.
    static AudioClipPtr click(bool withSamples = true);
    // A low, soft buzz: not allowed.
    static AudioClipPtr buzz(bool withSamples = true);
    // A whoosh, then crackling bursts: a level finished.
    static AudioClipPtr fireworks(bool withSamples = true);
    // A soft rising pop: a customer picked.
    static AudioClipPtr select(bool withSamples = true);
    // A low, short thump: a customer sits down.
    static AudioClipPtr sit(bool withSamples = true);
    // A knock with a short creak: a stall's door.
    static AudioClipPtr door(bool withSamples = true);
    // Rushing water that swells and drains away: a customer leaves the stall.
    static AudioClipPtr flush(bool withSamples = true);
    // A quick chime of three rising notes: something bought.
    static AudioClipPtr purchase(bool withSamples = true);
    // A sparkling run upwards: a rewarded video paid out.
    static AudioClipPtr reward(bool withSamples = true);
    // Two bright notes, the second held: the level can be finished.
    static AudioClipPtr finish(bool withSamples = true);
    // A quiet tune of a few bars whose end runs into its start without a seam: the music.
    static AudioClipPtr music(bool withSamples = true);
};

} // namespace sk
