#pragma once
// Where audio sources send their clips: a real output, or nothing.

#include "engine/scene/AudioClip.h"

namespace sk {

class AudioDevice {
  public:
    virtual ~AudioDevice() = default;
    // Starts one playback of `clip`; overlapping plays mix.
    virtual void play(const AudioClipPtr& clip, float volume) = 0;
    virtual void setMuted(bool muted) = 0;
    virtual bool muted() const = 0;
    // Called once per frame to recycle finished voices.
    virtual void update() {}
    // Starts `clip` playing over and over, seamlessly, until stopLoop: the music. Returns the loop's
    // number, 0 when nothing was started. A muted device keeps its loops and sounds them when unmuted.
    virtual int startLoop(const AudioClipPtr& clip, float volume) = 0;
    virtual void stopLoop(int loop) = 0;
    // Whether what it plays can be heard: clips made for a device that cannot need no samples.
    virtual bool audible() const { return true; }

    // The process-wide device; a silent one until a backend installs another.
    static AudioDevice& current();
    static void install(std::shared_ptr<AudioDevice> device);
};

} // namespace sk
