#pragma once
// Base of behaviour and data attached to a scene node; the engine calls its hooks.

#include "engine/core/Object.h"

namespace sk {

class SceneNode;
class World;
class TriggerVolume;

class Component : public Object {
  public:
    SceneNode& node() const { return *node_; }
    World& world() const;

    bool enabled() const { return enabled_; }
    void setEnabled(bool on) { enabled_ = on; }
    // Enabled, and its node active in the hierarchy.
    bool isActiveAndEnabled() const;

    // Called once, right after the component is attached (the engine's creation hook).
    virtual void onCreate() {}
    // Once per frame while active and enabled.
    virtual void update(float /*deltaTime*/) {}
    // Once per fixed step (0.02 s) while active and enabled.
    virtual void fixedUpdate(float /*fixedDeltaTime*/) {}
    // Contact events of a trigger volume on this node; `other` is the volume on the other side.
    virtual void onTriggerEnter(TriggerVolume& /*other*/) {}
    virtual void onTriggerExit(TriggerVolume& /*other*/) {}
    // Just before the component is deleted at the end of the frame.
    virtual void onDestroy() {}

  protected:
    Component() = default;

  private:
    friend class SceneNode;
    SceneNode* node_ = nullptr;
    bool enabled_ = true;
};

} // namespace sk
