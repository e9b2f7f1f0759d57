#pragma once
// A contact volume on a node: reports enter and exit against other volumes and can be hit by rays.

#include "engine/core/Component.h"
#include "engine/physics/WorldShape.h"

#include <cstdint>

namespace sk {

class PhysicsWorld;

class TriggerVolume : public Component {
  public:
    // Contacts are only looked for in pairs where at least one side moves; two static volumes never
    // report each other.
    bool movingBody = false;

    // Registers with the world's PhysicsWorld. A subclass that overrides these must call them.
    void onCreate() override;
    void onDestroy() override;

    // The volume in world space, from the node's current transform.
    virtual WorldShape worldShape() const = 0;

  protected:
    TriggerVolume() = default;

  private:
    friend class PhysicsWorld;
    // Position in the world's creation order; meaningful while registered.
    uint64_t physicsOrder_ = 0;
    bool registered_ = false;
};

} // namespace sk
