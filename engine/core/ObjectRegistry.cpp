#include "engine/core/ObjectRegistry.h"

namespace sk {

namespace {
constexpr const char* otherThread = "a world's objects were made, renewed or deleted on a thread other than "
                                    "the one that made the world";
}

ObjectRegistry::~ObjectRegistry() {
    SK_CHECK(live_ == 0, "a world went while objects of it were still alive");
}

ObjectRegistry::Handle ObjectRegistry::add(Object* object) {
    SK_CHECK(onOwnerThread(), otherThread);
    uint32_t slot;
    if (!free_.empty()) {
        slot = free_.back();
        free_.pop_back();
    } else {
        slot = static_cast<uint32_t>(slots_.size());
        slots_.push_back({});
        // Every slot can be free at once: room for that now, so deleting never allocates.
        if (free_.capacity() < slots_.capacity())
            free_.reserve(slots_.capacity());
    }
    slots_[slot].object = object;
    ++live_;
    return {slot, slots_[slot].generation};
}

ObjectRegistry::Handle ObjectRegistry::renew(Handle handle) {
    SK_CHECK(onOwnerThread(), otherThread);
    if (handle.slot >= slots_.size() || slots_[handle.slot].generation != handle.generation)
        return handle;
    Slot& s = slots_[handle.slot];
    if (++s.generation == 0)
        s.generation = 1;
    return {handle.slot, s.generation};
}

void ObjectRegistry::remove(Handle handle) {
    SK_CHECK(onOwnerThread(), otherThread);
    if (handle.slot >= slots_.size())
        return;
    Slot& s = slots_[handle.slot];
    if (s.generation != handle.generation)
        return;
    s.object = nullptr;
    // A new generation: every Ref to the old object stays null even after the slot is reused.
    if (++s.generation == 0)
        s.generation = 1;
    free_.push_back(handle.slot);
    --live_;
}

} // namespace sk
