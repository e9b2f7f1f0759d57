#pragma once
// A short burst of particles; play and stop, with or without its children's effects.

#include "engine/core/Component.h"
#include "engine/core/Math.h"

namespace sk {

class ParticleEffect : public Component {
  public:
    Rgba color{1, 0.85f, 0.2f, 1};
    int burstCount = 24;
    float duration = 1.0f; // seconds a burst lives
    float speed = 3.0f;    // world units per second
    float particleSize = 0.15f;

    void play(bool withChildren = true);
    void stop(bool withChildren = true);
    bool isPlaying() const { return playing_; }
    // Seconds since the last play.
    float age() const { return age_; }
    int playCount() const { return playCount_; }

    void update(float deltaTime) override;

  private:
    bool playing_ = false;
    float age_ = 0;
    int playCount_ = 0;
};

} // namespace sk
