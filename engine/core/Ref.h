#pragma once
// A weak handle to a node or component: null once the object is gone, never a newer object in its slot.

#include "engine/core/Object.h"

#include <cstddef>
#include <functional>
#include <type_traits>

namespace sk {

// A handle carries the number of its object's world (ObjectRegistry.h) beside its slot, so it resolves
// there and only there: a handle of one world never reads an object of another. A handle to a component not
// yet attached to a node reads null. A handle must not be read after its world has gone.
template <class T>
class Ref {
  public:
    Ref() = default;
    Ref(std::nullptr_t) {}
    Ref(T* object) {
        if (object) {
            const Object* o = static_cast<const Object*>(object);
            const auto h = o->handle();
            if (const ObjectRegistry* r = o->registry()) {
                slot_ = (r->number() << ObjectRegistry::slotBits) | h.slot;
                generation_ = h.generation;
            }
        }
    }
    Ref(T& object) : Ref(&object) {}
    template <class U>
    requires std::is_base_of_v<T, U> Ref(const Ref<U>& other) : Ref(other.get()) {}

    // A Ref of a derived type, null when the object is not one.
    template <class U>
    Ref<U> as() const {
        return Ref<U>(dynamic_cast<U*>(get()));
    }

    T* get() const {
        const ObjectRegistry* registry = ObjectRegistry::numbered(slot_ >> ObjectRegistry::slotBits);
        if (!registry)
            return nullptr;
        Object* o = registry->resolve(slot_ & ObjectRegistry::slotMask, generation_);
        return o ? static_cast<T*>(o) : nullptr;
    }
    T* operator->() const { return get(); }
    T& operator*() const { return *get(); }
    explicit operator bool() const { return get() != nullptr; }
    // Set, and its object not yet marked for destruction.
    bool alive() const {
        const T* o = get();
        return o && !static_cast<const Object*>(o)->isDestroyed();
    }
    void reset() { *this = Ref(); }

    // The same handle: same world, slot and generation.
    bool operator==(const Ref& other) const {
        return slot_ == other.slot_ && generation_ == other.generation_;
    }
    bool operator==(const T* object) const { return get() == object; }
    size_t hash() const { return (size_t(slot_) << 32) ^ generation_; }

  private:
    // The world's number in the top bits, the slot below.
    uint32_t slot_ = 0;
    uint32_t generation_ = 0;
};

} // namespace sk

template <class T>
struct std::hash<sk::Ref<T>> {
    size_t operator()(const sk::Ref<T>& r) const { return r.hash(); }
};
