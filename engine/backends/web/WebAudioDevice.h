#pragma once
// Sound output in the browser through the page's Web Audio code (app/web/audio.js): clips handed to the
// page once each, one-shots and loops played there. The page makes its audio context only when asked
// (createContext, after the first drawn frame) and starts it at the player's first gesture.

#include "engine/scene/AudioDevice.h"

#include <memory>
#include <unordered_map>

namespace sk {

class WebAudioDevice : public AudioDevice {
  public:
    void play(const AudioClipPtr& clip, float volume) override;
    void setMuted(bool muted) override;
    bool muted() const override { return muted_; }
    // Lets the page drop the clips nobody holds any more.
    void update() override;
    int startLoop(const AudioClipPtr& clip, float volume) override;
    void stopLoop(int loop) override;

    // The page makes its audio context once the frame being drawn is on the screen.
    static void createContext();

  private:
    // The clip's number on the page, handing it over the first time; 0 for a clip that cannot play.
    int clipNumber(const AudioClipPtr& clip);

    struct Kept {
        std::weak_ptr<const AudioClip> clip;
        int number = 0;
    };
    std::unordered_map<const AudioClip*, Kept> clips_;
    int lastClip_ = 0;
    int lastLoop_ = 0;
    bool muted_ = false;
};

} // namespace sk
