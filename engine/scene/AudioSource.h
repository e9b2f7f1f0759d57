#pragma once
// A sound emitter on a node: plays one-shot clips, or its own clip as a loop, through the current audio
// device.

#include "engine/core/Component.h"
#include "engine/scene/AudioClip.h"

namespace sk {

class AudioSource : public Component {
  public:
    float volume = 1.0f;
    AudioClipPtr clip;
    // play() starts `clip` as a loop that sounds until stop() (or this source goes) instead of once.
    bool loop = false;

    void playOneShot(const AudioClipPtr& clip, float volumeScale = 1.0f);
    void play();
    // Ends the loop this source plays; nothing when it plays none.
    void stop();
    // Whether the loop it started is still on.
    bool isPlaying() const { return loopId_ != 0; }
    int playCount() const { return plays_; }
    const AudioClipPtr& lastClip() const { return last_; }

    // The volume, clip and loop switch; the copy has played nothing yet.
    std::unique_ptr<Component> clone() const override;
    // The loop ends with its source, also when the whole world goes.
    void onDestroy() override { stop(); }
    ~AudioSource() override { stop(); }

  private:
    int plays_ = 0;
    AudioClipPtr last_;
    int loopId_ = 0;
};

} // namespace sk
