#pragma once
// A contact volume on a node: reports enter and exit against other volumes and can be hit by rays.

#include "engine/core/Component.h"
#include "engine/core/NodeLink.h"
#include "engine/physics/VolumeSetting.h"
#include "engine/physics/WorldShape.h"

#include <cstdint>

namespace sk {

class PhysicsWorld;

class TriggerVolume : public Component {
  public:
    // Contacts are only looked for in pairs where at least one side moves; two static volumes never
    // report each other. The pass looks at moving volumes at every step and keeps the static ones until
    // one of them changes.
    VolumeSetting<bool> movingBody{false};

    // Registers with the world's PhysicsWorld. A subclass that overrides these must call them.
    void onCreate() override;
    void onDestroy() override;

    // The volume in world space, from the node's current transform.
    virtual WorldShape worldShape() const = 0;
    // The same, kept from the last call while neither the node's transform stamp nor the volume's own
    // settings have changed: the contact pass reads every volume each step, and most never move.
    const WorldShape& cachedWorldShape() const;
    // Changes whenever cachedWorldShape() makes the shape again (read after calling it).
    uint64_t shapeVersion() const { return shapeVersion_; }

  protected:
    TriggerVolume() = default;
    // Whether the settings the shape is made from (centre, size, radius) are those of the last call;
    // remembers the current ones. A kind that does not say rebuilds its shape every time.
    virtual bool settingsUnchanged() const { return false; }

  private:
    friend class PhysicsWorld;
    // Tied to the node while the contact pass leaves the volume out for its node being inactive; the
    // node becoming active brings it back.
    class Sleep final : public NodeLink {
      public:
        TriggerVolume* volume = nullptr;
        ~Sleep() override = default;

      private:
        void linkedNodeDestroyed() override {}
        void linkedNodeActivated() override;
        // PhysicsWorld::onNodeRecycled registers the volume again, which unties this.
        bool endsOnRecycle() const override { return false; }
    };

    // Position in the world's creation order; meaningful while registered.
    uint64_t physicsOrder_ = 0;
    bool registered_ = false;
    // Counted in its node's static volumes (the node then tells the pass when it moves or wakes).
    bool countedStatic_ = false;
    // The last step that gathered it as a moving volume, and its shape then.
    uint64_t movedStep_ = 0;
    uint64_t movedShapeVersion_ = 0;
    bool movedChanged_ = true;
    Sleep sleep_;
    mutable WorldShape shape_;
    mutable uint64_t shapeStamp_ = 0; // node stamps start at 1
    mutable uint64_t shapeVersion_ = 0;
};

} // namespace sk
