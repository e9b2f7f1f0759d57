#pragma once
// The table of one world's live objects behind its Refs: a slot per object and a generation per slot.

#include "engine/core/Check.h"

#include <cstddef>
#include <cstdint>
#include <thread>
#include <vector>

namespace sk {

class Object;

// Each world owns one (World::objects()), made first and gone last, so every object of the world is
// entered and removed while it exists. A node enters it when it is made (it knows its world from the
// start); a component when it is attached to a node, since it is made before it has one. A Ref keeps
// the registry of its object's world, so a handle always resolves in the world it was taken in and
// never to an object of another world, and tests may run many worlds side by side in one process.
//
// A registry belongs to the thread that made it, as the world does: entering, renewing and removing
// objects on another thread is misuse (SK_CHECK). Resolving, the hot path of every Ref, checks the
// thread in debug builds only.
class ObjectRegistry {
  public:
    struct Handle {
        uint32_t slot = 0;
        uint32_t generation = 0;
    };

    ObjectRegistry() = default;
    ObjectRegistry(const ObjectRegistry&) = delete;
    ObjectRegistry& operator=(const ObjectRegistry&) = delete;
    ~ObjectRegistry();

    Handle add(Object* object);
    void remove(Handle handle);
    // The same slot under a new generation: every handle to the object's earlier life stops resolving.
    Handle renew(Handle handle);
    // Inline, since every Ref read goes through it.
    Object* resolve(uint32_t slot, uint32_t generation) const {
#ifndef NDEBUG
        SK_CHECK(onOwnerThread(), "a world's objects were read on a thread other than the one that made it");
#endif
        if (slot >= slots_.size())
            return nullptr;
        const Slot& s = slots_[slot];
        return s.generation == generation ? s.object : nullptr;
    }
    size_t liveCount() const {
        return live_;
    }
    bool onOwnerThread() const {
        return std::this_thread::get_id() == owner_;
    }

  private:
    struct Slot {
        Object* object = nullptr;
        // Starts at 1 so a default Ref (generation 0) never resolves.
        uint32_t generation = 1;
    };
    std::vector<Slot> slots_;
    std::vector<uint32_t> free_;
    size_t live_ = 0;
    std::thread::id owner_ = std::this_thread::get_id();
};

} // namespace sk
