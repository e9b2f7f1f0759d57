#pragma once
// Base of everything the scene can destroy (nodes and components): an id and a registry slot.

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
    // Destruction was asked for; the object stays readable until the frame ends.
    bool isDestroyed() const { return destroyed_; }

  protected:
    Object();
    // A new id and handle for an object taken back for reuse (World::recycle).
    void renew();

  private:
    friend class World;
    friend class Scheduler;
    ObjectId id_;
    ObjectRegistry::Handle handle_;
    bool destroyed_ = false;
    // Timed calls and routines the scheduler holds for this object, so destroying an object that has
    // none looks through none of them.
    mutable uint32_t scheduled_ = 0;
};

} // namespace sk
