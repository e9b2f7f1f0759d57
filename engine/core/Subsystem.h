#pragma once
// A part of the engine the world steps each frame and tells about destroyed nodes (physics, UI, tweens).

namespace sk {

class SceneNode;

// The world calls these in the order the subsystems were added (World::addSubsystem); see the frame
// loop in World::frame for where each one comes. A paused world calls none of them.
class Subsystem {
  public:
    Subsystem() = default;
    Subsystem(const Subsystem&) = delete;
    Subsystem& operator=(const Subsystem&) = delete;
    virtual ~Subsystem() = default;

    // After each fixed step's fixedUpdate calls (the physics contact pass).
    virtual void onFixedStep() {}
    // Once per frame after the fixed steps, before the components' update (the UI takes the frame's
    // pointer events here).
    virtual void onBeforeUpdate(float /*deltaTime*/) {}
    // Once per frame after the components' update, the due timed calls and the routines, before
    // deferred destruction (tweens advance here; platform services deliver their results here).
    virtual void onFrame(float /*deltaTime*/) {}
    // The node is being destroyed: marked now, deleted when the frame ends. Called for each node of a
    // destroyed subtree, parent first.
    virtual void onNodeDestroyed(const SceneNode& /*node*/) {}
    // The node is taken back for reuse (World::recycle): forget what is known of it, as on
    // destruction, and treat it as new from now on. Called for each node of the subtree, parent first.
    virtual void onNodeRecycled(SceneNode& /*node*/) {}
};

} // namespace sk
