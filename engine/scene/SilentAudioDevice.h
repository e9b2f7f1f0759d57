#pragma once
// Plays nothing; counts what it was asked to play.

#include "engine/scene/AudioDevice.h"

namespace sk {

class SilentAudioDevice : public AudioDevice {
  public:
    void play(const AudioClipPtr&, float) override { ++plays_; }
    void setMuted(bool muted) override { muted_ = muted; }
    bool muted() const override { return muted_; }
    int plays() const { return plays_; }

  private:
    int plays_ = 0;
    bool muted_ = false;
};

} // namespace sk
