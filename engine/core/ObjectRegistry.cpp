/*
 * Hands out slot-and-generation handles for one world's objects and takes them back. Adding reuses
 * the slot freed last or appends a new one; renewing and removing raise the slot's generation,
 * which stops older handles from resolving. The list of worlds is shared by the process and
 * guarded by a mutex, while the slots have no lock and rely on the owner-thread checks.
 */
#include "engine/core/ObjectRegistry.h"

#include <atomic>
#include <mutex>

namespace sk {

namespace {
constexpr const char* otherThread = "a world's objects were made, renewed or deleted on a thread other than "
                                    "the one that made the world";
}

namespace {
std::mutex listMutex;
// Each registry's generations start 65536 above the last one's.
std::atomic<uint32_t> nextGenerationBase{1};
} // namespace

ObjectRegistry::ObjectRegistry() {
    // The first registry gets 1 and the second 65537; after 65536 registries the counter wraps
    // round to 1 again.
    generationBase_ = nextGenerationBase.fetch_add(0x10000);
    if (generationBase_ == 0)
        generationBase_ = 1;
    const std::lock_guard lock(listMutex);
    for (uint32_t n = 1; n <= maxWorlds; ++n)
        if (!worlds_[n]) {
            worlds_[n] = this;
            number_ = n;
            break;
        }
    SK_CHECK(number_ != 0, "more worlds at once than handles can name");
}

ObjectRegistry::~ObjectRegistry() {
    SK_CHECK(live_ == 0, "a world went while objects of it were still alive");
    const std::lock_guard lock(listMutex);
    if (number_ != 0 && worlds_[number_] == this)
        worlds_[number_] = nullptr;
}

ObjectRegistry::Handle ObjectRegistry::add(Object* object) {
    SK_CHECK(onOwnerThread(), otherThread);
    uint32_t slot;
    if (!free_.empty()) {
        slot = free_.back();
        free_.pop_back();
    } else {
        slot = static_cast<uint32_t>(slots_.size());
        SK_CHECK(slot <= slotMask, "more objects in one world than handles can name");
        slots_.push_back({nullptr, generationBase_});
        // Every slot can be free at once: room for that now, so deleting never allocates.
        if (free_.capacity() < slots_.capacity())
            free_.reserve(slots_.capacity());
    }
    slots_[slot].object = object;
    ++live_;
    // A reused slot carries the generation that remove() already raised, so this handle differs
    // from its last owner's.
    return {slot, slots_[slot].generation};
}

ObjectRegistry::Handle ObjectRegistry::renew(Handle handle) {
    SK_CHECK(onOwnerThread(), otherThread);
    if (handle.slot >= slots_.size() || slots_[handle.slot].generation != handle.generation)
        return handle;
    Slot& s = slots_[handle.slot];
    // Zero belongs to a default Ref, so a wrapping generation goes from 4294967295 to 1.
    if (++s.generation == 0)
        s.generation = 1;
    return {handle.slot, s.generation};
}

void ObjectRegistry::remove(Handle handle) {
    SK_CHECK(onOwnerThread(), otherThread);
    if (handle.slot >= slots_.size())
        return;
    Slot& s = slots_[handle.slot];
    // Removing twice with one handle stops here, which keeps a slot from entering the free list
    // twice.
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
