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

    // The effect's particles hit `other`: onParticleCollision reaches the active, enabled components of
    // this node (told of `other`), then those of `other` (told of this node). The entry for whatever
    // simulates particles against the scene; the engine's own bursts touch nothing.
    void reportCollision(SceneNode& other);
    // The effect's particles crossed a trigger: onParticleTrigger reaches this node's components.
    void reportTrigger();

    void onCreate() override;
    void update(float deltaTime) override;
    // The settings; a copy starts idle.
    std::unique_ptr<Component> clone() const override;

  private:
    bool playing_ = false;
    float age_ = 0;
    int playCount_ = 0;
};

} // namespace sk
