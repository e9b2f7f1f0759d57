#pragma once
// Sound output through OpenAL: one-shot clips on a small pool of voices, loops on sources of their own,
// one buffer per clip.

#include "engine/scene/AudioDevice.h"

#include <memory>

namespace sk {

class OpenAlAudioDevice : public AudioDevice {
  public:
    // Opens the default output. When no device or context opens, logs one line and returns a silent
    // device instead (never blocks waiting for one).
    static std::shared_ptr<AudioDevice> create();

    ~OpenAlAudioDevice() override;
    OpenAlAudioDevice(const OpenAlAudioDevice&) = delete;
    OpenAlAudioDevice& operator=(const OpenAlAudioDevice&) = delete;

    void play(const AudioClipPtr& clip, float volume) override;
    void setMuted(bool muted) override;
    bool muted() const override;
    // Frees the voices whose clip ended and the buffers of clips nobody holds any more.
    void update() override;
    int startLoop(const AudioClipPtr& clip, float volume) override;
    void stopLoop(int loop) override;

    // Voices playing now.
    int playingCount() const;
    // Loops sounding now (none while muted).
    int loopsPlaying() const;
    // Clips with a buffer on the device.
    int cachedClipCount() const;
    static constexpr int voiceCount = 12;

  private:
    struct State;
    explicit OpenAlAudioDevice(std::unique_ptr<State> state);
    std::unique_ptr<State> state_;
};

} // namespace sk
