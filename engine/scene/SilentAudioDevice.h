/*
 * Stands in for an audio device by counting plays and tracking open loops by number, without
 * producing sound. Muting is remembered but does not affect the counts.
 */
#pragma once
// Plays nothing; counts what it was asked to play.

#include "engine/scene/AudioDevice.h"

#include <set>

namespace sk {

class SilentAudioDevice : public AudioDevice {
  public:
    void play(const AudioClipPtr&, float) override { ++plays_; }
    void setMuted(bool muted) override { muted_ = muted; }
    bool muted() const override { return muted_; }
    int startLoop(const AudioClipPtr& clip, float) override {
        // Zero means no loop was started; real numbers go up from 1, so stopping 0 does nothing.
        if (!clip)
            return 0;
        loops_.insert(++lastLoop_);
        return lastLoop_;
    }
    void stopLoop(int loop) override { loops_.erase(loop); }
    bool audible() const override { return false; }
    int plays() const { return plays_; }
    // Loops started and not stopped.
    int loopCount() const { return int(loops_.size()); }

  private:
    int plays_ = 0;
    bool muted_ = false;
    int lastLoop_ = 0;
    std::set<int> loops_;
};

} // namespace sk
