#pragma once
// Base of everything the scene can destroy (nodes and components): an id and a slot in its world's registry.

#include "engine/core/ObjectRegistry.h"

#include <cstdint>

namespace sk {

using ObjectId = uint64_t;

class Object {
  public:
    Object(const Object&) = delete;
    Object& operator=(const Object&) = delete;
    virtual ~Object();

    // Unique for the life of the process, never reused.
    ObjectId id() const { return id_; }
    ObjectRegistry::Handle handle() const { return handle_; }
    // The registry of the world the object belongs to; null for a component not yet attached to a node.
    ObjectRegistry* registry() const { return registry_; }
    // Destruction was asked for; the object stays readable until the frame ends.
    bool isDestroyed() const { return destroyed_; }

  protected:
    // Not in any world yet (a component until it is attached): no Ref reaches it.
    Object();
    // Entered into its world's registry at once (a node, which knows its world when it is made).
    explicit Object(ObjectRegistry& registry);
    // Enters the object into its world's registry, once (a component when it is attached).
    void enroll(ObjectRegistry& registry);
    // A new id and handle for an object taken back for reuse (World::recycle).
    void renew();

  private:
    friend class World;
    friend class Scheduler;
    friend class SceneNode;
    ObjectId id_;
    ObjectRegistry* registry_ = nullptr;
    ObjectRegistry::Handle handle_;
    bool destroyed_ = false;
    // Timed calls and routines the scheduler holds for this object, so destroying an object that has
    // none looks through none of them.
    mutable uint32_t scheduled_ = 0;
};

} // namespace sk
