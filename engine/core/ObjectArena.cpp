#include "engine/core/ObjectArena.h"

#include <algorithm>
#include <cstdint>
#include <mutex>

#if defined(__linux__)
#include <sys/mman.h>
#endif

namespace sk {

namespace {

// Size classes of 16 bytes up to 4 KB; larger objects (none of the engine's or the game's so far) go
// to the heap each time. Nodes take whole cache lines, so every node's fields fall in the same lines
// (SceneNode's layout counts on it).
constexpr std::size_t step = 16;
constexpr std::size_t classCount = 256;
constexpr std::size_t cacheLine = 64;
constexpr std::size_t roundedFor(ObjectArena::Kind kind, std::size_t bytes) {
    const std::size_t to = kind == ObjectArena::Nodes ? cacheLine : step;
    return (std::max<std::size_t>(bytes, 1) + to - 1) / to * to;
}
// A class's first chunk is small (a kind made a few times wastes little) and each next one twice the
// last, up to this.
constexpr std::size_t firstChunk = 4096;
constexpr std::size_t largestChunk = 256 * 1024;

// GCC says so with __SANITIZE_ADDRESS__, clang (the fuzz targets' compiler) with __has_feature.
#if defined(__has_feature)
#if __has_feature(address_sanitizer)
#define SK_ARENA_UNDER_ASAN 1
#endif
#endif
#if defined(__SANITIZE_ADDRESS__) || defined(SK_ARENA_UNDER_ASAN)
// Under AddressSanitizer every block comes from the heap, so an object used after its end is caught,
// and the leak checker, which does not look into mapped regions, sees what the objects hold.
constexpr bool keeps = false;
#else
constexpr bool keeps = true;
#endif

struct Free {
    Free* next;
};

struct SizeClass {
    Free* free = nullptr;
    char* next = nullptr; // what is left of the newest chunk
    char* end = nullptr;
    std::size_t chunk = firstChunk;
};

// The chunks of an arena are carved in turn from regions of this size, mapped on Linux. A busy world's
// objects span far more memory than the address translation caches reach with small pages, and every
// pass that walks them waits on page walks, so every region after an arena's first is advised to be
// backed by huge pages. The first, larger, stays on small pages: one level's objects fit it and the
// translation caches' reach (a level's nodes take about 4.2 MB), and a huge page would make its
// untouched part resident (up to 2 MB an arena). Only what is touched becomes resident.
constexpr std::size_t firstRegionSize = 8 * 1024 * 1024;
constexpr std::size_t regionSize = 4 * 1024 * 1024;
constexpr std::size_t hugePage = 2 * 1024 * 1024;

struct Arena {
    std::mutex mutex;
    SizeClass classes[classCount];
    std::size_t reserved = 0;
    char* regionNext = nullptr;
    char* regionEnd = nullptr;
    int regions = 0;
};

// A chunk for one size class: from the arena's region where there is one, else from the heap.
char* newChunk(Arena& a, std::size_t bytes) {
#if defined(__linux__)
    if (bytes <= regionSize) {
        if (std::size_t(a.regionEnd - a.regionNext) < bytes) {
            const bool huge = a.regions++ > 0;
            const std::size_t size = huge ? regionSize : firstRegionSize;
            // Mapped with room to start on a huge page; the rest stays unused address space.
            void* p =
                mmap(nullptr, size + hugePage, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
            if (p == MAP_FAILED)
                return static_cast<char*>(::operator new(bytes, std::align_val_t(cacheLine)));
            const auto at = (reinterpret_cast<std::uintptr_t>(p) + hugePage - 1) & ~(hugePage - 1);
            a.regionNext = reinterpret_cast<char*>(at);
            a.regionEnd = a.regionNext + size;
            if (huge)
                madvise(a.regionNext, size, MADV_HUGEPAGE);
        }
        char* chunk = a.regionNext;
        a.regionNext += bytes;
        return chunk;
    }
#endif
    return static_cast<char*>(::operator new(bytes, std::align_val_t(cacheLine)));
}

// Never destroyed, so an object deleted after the program's statics have gone still has its arena.
Arena& arena(ObjectArena::Kind kind) {
    static Arena* arenas = new Arena[3];
    return arenas[kind];
}

} // namespace

void* ObjectArena::take(Kind kind, std::size_t bytes) {
    const std::size_t size = roundedFor(kind, bytes);
    const std::size_t c = size / step;
    if (!keeps || c >= classCount)
        return kind == Nodes ? ::operator new(bytes, std::align_val_t(cacheLine)) : ::operator new(bytes);
    Arena& a = arena(kind);
    const std::lock_guard lock(a.mutex);
    SizeClass& s = a.classes[c];
    if (Free* f = s.free) {
        s.free = f->next;
        return f;
    }
    if (std::size_t(s.end - s.next) < size) {
        const std::size_t chunk = std::max(s.chunk, size);
        s.next = newChunk(a, chunk);
        s.end = s.next + chunk;
        a.reserved += chunk;
        s.chunk = std::min(chunk * 2, largestChunk);
    }
    void* block = s.next;
    s.next += size;
    return block;
}

void ObjectArena::give(Kind kind, void* block, std::size_t bytes) noexcept {
    if (!block)
        return;
    const std::size_t c = roundedFor(kind, bytes) / step;
    if (!keeps || c >= classCount) {
        if (kind == Nodes)
            ::operator delete(block, std::align_val_t(cacheLine));
        else
            ::operator delete(block);
        return;
    }
    Arena& a = arena(kind);
    const std::lock_guard lock(a.mutex);
    SizeClass& s = a.classes[c];
    auto* f = static_cast<Free*>(block);
    f->next = s.free;
    s.free = f;
}

std::size_t ObjectArena::reservedBytes(Kind kind) {
    Arena& a = arena(kind);
    const std::lock_guard lock(a.mutex);
    return a.reserved;
}

} // namespace sk
