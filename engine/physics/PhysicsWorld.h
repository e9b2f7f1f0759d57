#pragma once
// Trigger volumes, their contact pass after each fixed step, and ray casts.

namespace sk {

class SceneNode;
class World;

class PhysicsWorld {
  public:
    explicit PhysicsWorld(World& world) : world_(world) {}
    ~PhysicsWorld();

    // The contact pass after a fixed step: enter and exit events for pairs with a moving body.
    void step();
    // The node is being destroyed: its volumes' contacts are dropped without events.
    void onNodeDestroyed(const SceneNode& node);

  private:
    World& world_;
};

} // namespace sk
