#include "engine/core/ObjectArena.h"

#include <algorithm>
#include <cstdint>
#include <mutex>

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

#if defined(__SANITIZE_ADDRESS__)
// Under AddressSanitizer every block comes from the heap, so an object used after its end is caught.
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

struct Arena {
    std::mutex mutex;
    SizeClass classes[classCount];
    std::size_t reserved = 0;
};

// Never destroyed, so an object deleted after the program's statics have gone still has its arena.
Arena& arena(ObjectArena::Kind kind) {
    static Arena* arenas = new Arena[2];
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
        s.next = static_cast<char*>(::operator new(chunk, std::align_val_t(cacheLine)));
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
