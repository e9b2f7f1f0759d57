#pragma once
// The allocator tweens are made with: freed blocks are kept on a list per size and handed out again.

#include "engine/core/ObjectArena.h"

#include <cstddef>
#include <new>

namespace sk {

// Tweens and sequences start and end all through play; once as many have lived at once as the game
// ever needs, making one takes a kept block instead of going to the heap. The blocks are the tweens'
// arena's (ObjectArena.h): kept per size, never given back, side by side for the frame's tween pass.
template <class T>
class TweenAllocator {
  public:
    using value_type = T;

    TweenAllocator() = default;
    template <class U>
    TweenAllocator(const TweenAllocator<U>&) {}

    T* allocate(std::size_t n) { return static_cast<T*>(take(n * sizeof(T), alignof(T))); }
    void deallocate(T* p, std::size_t n) { give(p, n * sizeof(T), alignof(T)); }

    template <class U>
    bool operator==(const TweenAllocator<U>&) const {
        return true;
    }

  private:
    template <class U>
    friend class TweenAllocator;

    static void* take(std::size_t bytes, std::size_t align) {
        if (align > alignof(std::max_align_t))
            return ::operator new(bytes, std::align_val_t(align));
        return ObjectArena::take(ObjectArena::Tweens, bytes);
    }
    static void give(void* block, std::size_t bytes, std::size_t align) {
        if (align > alignof(std::max_align_t)) {
            ::operator delete(block, std::align_val_t(align));
            return;
        }
        ObjectArena::give(ObjectArena::Tweens, block, bytes);
    }
};

} // namespace sk
