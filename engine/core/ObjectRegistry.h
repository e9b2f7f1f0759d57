#pragma once
// The table of live objects behind every Ref: a slot per object and a generation per slot.

#include <cstddef>
#include <cstdint>
#include <vector>

namespace sk {

class Object;

class ObjectRegistry {
  public:
    struct Handle {
        uint32_t slot = 0;
        uint32_t generation = 0;
    };

    // Inline, since every Ref read goes through it.
    static ObjectRegistry& instance() {
        static ObjectRegistry registry;
        return registry;
    }

    Handle add(Object* object);
    void remove(Handle handle);
    // The same slot under a new generation: every handle to the object's earlier life stops resolving.
    Handle renew(Handle handle);
    Object* resolve(uint32_t slot, uint32_t generation) const {
        if (slot >= slots_.size())
            return nullptr;
        const Slot& s = slots_[slot];
        return s.generation == generation ? s.object : nullptr;
    }
    size_t liveCount() const { return live_; }

  private:
    struct Slot {
        Object* object = nullptr;
        // Starts at 1 so a default Ref (generation 0) never resolves.
        uint32_t generation = 1;
    };
    std::vector<Slot> slots_;
    std::vector<uint32_t> free_;
    size_t live_ = 0;
};

} // namespace sk
