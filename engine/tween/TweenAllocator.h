#pragma once
// The allocator tweens are made with: freed blocks are kept on a list per size and handed out again.

#include <cstddef>
#include <mutex>
#include <new>

namespace sk {

// Tweens and sequences start and end all through play; once as many have lived at once as the game
// ever needs, making one takes a kept block instead of going to the heap. Blocks are never given back.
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

    struct Free {
        Free* next;
    };
    // Size classes of 16 bytes up to 2 KB; anything larger goes to the heap each time. A walk's
    // points are three per way point, and the longest walks of a level (a stall behind a dozen rows)
    // take about 700 bytes.
    static constexpr std::size_t step = 16;
    static constexpr std::size_t classes = 128;

    struct Pool {
        std::mutex mutex;
        Free* lists[classes] = {};
    };
    // Never destroyed, so a tween kept past the end of the program's statics still has a pool to
    // return its block to.
    static Pool& pool() {
        static Pool* p = new Pool;
        return *p;
    }
    static std::size_t classOf(std::size_t bytes) { return (bytes + step - 1) / step; }

#if defined(__SANITIZE_ADDRESS__)
    // Under AddressSanitizer every block comes from the heap, so a tween used after its end is caught.
    static constexpr bool keeps = false;
#else
    static constexpr bool keeps = true;
#endif

    static void* take(std::size_t bytes, std::size_t align) {
        const std::size_t c = classOf(bytes);
        if (!keeps || align > alignof(std::max_align_t) || c >= classes)
            return ::operator new(bytes, std::align_val_t(align));
        Pool& p = pool();
        {
            std::lock_guard lock(p.mutex);
            if (Free* f = p.lists[c]) {
                p.lists[c] = f->next;
                return f;
            }
        }
        return ::operator new(c* step, std::align_val_t(align));
    }
    static void give(void* block, std::size_t bytes, std::size_t align) {
        const std::size_t c = classOf(bytes);
        if (!keeps || align > alignof(std::max_align_t) || c >= classes) {
            ::operator delete(block, std::align_val_t(align));
            return;
        }
        Pool& p = pool();
        std::lock_guard lock(p.mutex);
        auto* f = static_cast<Free*>(block);
        f->next = p.lists[c];
        p.lists[c] = f;
    }
};

} // namespace sk
