#pragma once
// The game's audio sources and one-shot effects by sound type.
// It sees the root controller as a PresentationRoot, found on its own node at set-up.

#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/scene/AudioClip.h"

#include <cstdint>

namespace sk {

class AudioSource;
class PresentationRoot;

class KvSound : public Component {
  public:
    enum class SoundType : int32_t {
        None = 0,
        Buttonclick = 1,
        GoldInscrease = 2,
        GoldNo = 3,
        BallStart = 4,
        BallPassed = 5,
        BallDestroy = 6,
        BallBomb = 7,
        Fireworks = 8,
    };

    // Children "BackgroundSound", "BackgroundSound2", "GameSound", "GameSound2".
    Ref<AudioSource> sourceBackground;
    Ref<AudioSource> sourceBackground2;
    Ref<AudioSource> sourceGame;
    Ref<AudioSource> sourceGame2;
    Ref<PresentationRoot> mc;
    AudioClipPtr background1;
    AudioClipPtr background2;
    AudioClipPtr goldAdd;
    AudioClipPtr goldNo;
    AudioClipPtr buttonClickClip;
    AudioClipPtr ballPassed;
    AudioClipPtr ballDestroy;
    AudioClipPtr ballBomb;
    AudioClipPtr fireworks;
    // Nothing in the game reads it.
    AudioClipPtr gameAudio1;
    // Nothing in the game reads it.
    AudioClipPtr gameAudio2;
    // Nothing in the game reads it.
    AudioClipPtr gameEndClip;
    // Nothing in the game reads it.
    AudioClipPtr ballStart;
    bool isSound = false;
    bool isMusic = false;

    void firstSetting();
    void setSound(bool on);
    void play(SoundType type);
    // Nothing in the game calls it.
    void setMusic(bool on);
    // Nothing in the game calls it.
    void backgroundMainWait(bool on);
    // Nothing in the game calls it.
    void backgroundGameGround(bool on);
    // Nothing in the game calls it.
    void playBackGround();
};

} // namespace sk
