#pragma once
// A sound emitter on a node: plays one-shot clips through the current audio device.

#include "engine/core/Component.h"
#include "engine/scene/AudioClip.h"

namespace sk {

class AudioSource : public Component {
  public:
    float volume = 1.0f;
    AudioClipPtr clip;

    void playOneShot(const AudioClipPtr& clip, float volumeScale = 1.0f);
    void play() { playOneShot(clip); }
    int playCount() const { return plays_; }
    const AudioClipPtr& lastClip() const { return last_; }

    // The volume and clip; the copy has played nothing yet.
    std::unique_ptr<Component> clone() const override;

  private:
    int plays_ = 0;
    AudioClipPtr last_;
};

} // namespace sk
