#pragma once
// Base of behaviour and data attached to a scene node; the engine calls its hooks.

#include "engine/core/Object.h"

#include <memory>

namespace sk {

class SceneNode;
class World;
class TriggerVolume;
struct Collision;

class Component : public Object {
  public:
    SceneNode& node() const { return *node_; }
    World& world() const;

    bool enabled() const { return enabled_; }
    void setEnabled(bool on) { enabled_ = on; }
    // Enabled, and its node active in the hierarchy.
    bool isActiveAndEnabled() const;

    // Called once, right after the component is attached (the engine's creation hook). Whatever builds
    // the component has not set its fields yet; use onStart for work that needs them.
    virtual void onCreate() {}
    // Called once, before the component's first fixed step or frame update: at the start of the first
    // frame (or of the update pass) that finds it active and enabled, so a prefab's builder has
    // finished with it. Until then the loop gives it no fixedUpdate or update.
    virtual void onStart() {}
    // Once per frame while active and enabled.
    virtual void update(float /*deltaTime*/) {}
    // Once per fixed step (0.02 s) while active and enabled.
    virtual void fixedUpdate(float /*fixedDeltaTime*/) {}
    // Contact events of a trigger volume on this node; `other` is the volume on the other side.
    virtual void onTriggerEnter(TriggerVolume& /*other*/) {}
    virtual void onTriggerExit(TriggerVolume& /*other*/) {}
    // A solid collision began between this node and another (PhysicsWorld::reportCollision).
    virtual void onCollisionEnter(const Collision& /*collision*/) {}
    // Particles of an effect hit something: the effect's node hears it with the node hit, the node hit
    // with the effect's node (ParticleEffect::reportCollision).
    virtual void onParticleCollision(SceneNode& /*other*/) {}
    // Particles of an effect on this node crossed a trigger (ParticleEffect::reportTrigger).
    virtual void onParticleTrigger() {}
    // Just before the component is deleted at the end of the frame.
    virtual void onDestroy() {}

    // A new component with this one's settings, for a copy of its node (World::instantiate of a node
    // not built by a prefab), or null when the kind cannot be copied that way: the default, since
    // game components hold references that only their prefab's builder can point into a copy.
    virtual std::unique_ptr<Component> clone() const { return nullptr; }

  protected:
    Component() = default;

  private:
    friend class SceneNode;
    friend class World;
    SceneNode* node_ = nullptr;
    bool enabled_ = true;
    bool started_ = false;
};

} // namespace sk
