#pragma once
// A weak handle to a node or component: null once the object is gone, never a newer object in its slot.

#include "engine/core/Object.h"

#include <cstddef>
#include <functional>
#include <type_traits>

namespace sk {

template <class T>
class Ref {
  public:
    Ref() = default;
    Ref(std::nullptr_t) {}
    Ref(T* object) {
        if (object) {
            const auto h = static_cast<const Object*>(object)->handle();
            slot_ = h.slot;
            generation_ = h.generation;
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
        Object* o = ObjectRegistry::instance().resolve(slot_, generation_);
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

    bool operator==(const Ref& other) const {
        return slot_ == other.slot_ && generation_ == other.generation_;
    }
    bool operator==(const T* object) const { return get() == object; }
    size_t hash() const { return (size_t(slot_) << 32) ^ generation_; }

  private:
    uint32_t slot_ = 0;
    uint32_t generation_ = 0;
};

} // namespace sk

template <class T>
struct std::hash<sk::Ref<T>> {
    size_t operator()(const sk::Ref<T>& r) const { return r.hash(); }
};
