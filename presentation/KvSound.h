#pragma once
// The game's audio sources: one-shot effects by sound type, the music loop, and the record of the effects
// played (what the play driver's state lists). It sees the root controller as a PresentationRoot, found
// on its own node at set-up.

#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/scene/AudioClip.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <string>
#include <string_view>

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
        // The moments of play beyond the first set, each with its own clip.
        Select = 9,
        Sit = 10,
        Door = 11,
        Flush = 12,
        Purchase = 13,
        Reward = 14,
        FinishReady = 15,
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
    AudioClipPtr selectClip;
    AudioClipPtr sitClip;
    AudioClipPtr doorClip;
    AudioClipPtr flushClip;
    AudioClipPtr purchaseClip;
    AudioClipPtr rewardClip;
    AudioClipPtr finishClip;
    // Nothing in the game reads it.
    AudioClipPtr gameAudio1;
    // Nothing in the game reads it.
    AudioClipPtr gameAudio2;
    // Nothing in the game reads it.
    AudioClipPtr gameEndClip;
    // Nothing in the game reads it.
    AudioClipPtr ballStart;
    // False until firstSetting turns it on, whatever setSound chose before that.
    bool isSound = false;
    // The music plays while it is true (from setMusic on).
    bool isMusic = false;

    // Finds the players and gives the music its clip, without playing it; from then on every button
    // click plays the button sound.
    void firstSetting();
    void setSound(bool on);
    void play(SoundType type);
    // Sets isMusic and starts or stops the music loop to match.
    void setMusic(bool on);
    // Nothing in the game calls it.
    void backgroundMainWait(bool on);
    // Nothing in the game calls it.
    void backgroundGameGround(bool on);
    // Starts the music loop if isMusic and it is not already playing.
    void playBackGround();
    bool musicPlaying() const;

    // Effects played so far (counted from the start; none while isSound is off).
    uint64_t playedCount() const { return played_; }
    // The names (their clips' names) of the effects played after the first `since`, oldest first: at
    // most the latest `keptNames`.
    template <class F>
    void forEachPlayedSince(uint64_t since, F&& f) const {
        const uint64_t first = std::max(since, played_ > keptNames ? played_ - keptNames : 0);
        for (uint64_t i = first; i < played_; ++i)
            f(std::string_view(names_[i % keptNames]));
    }
    static constexpr uint64_t keptNames = 32;
    // The count up to which the played effects have been reported (the play driver's state lists what
    // came after); only the report moves it.
    uint64_t reportedCount() const { return reported_; }
    void markReported() { reported_ = played_; }

  private:
    void remember(const AudioClip& clip);

    uint64_t played_ = 0;
    uint64_t reported_ = 0;
    std::array<std::string, keptNames> names_;
};

} // namespace sk
