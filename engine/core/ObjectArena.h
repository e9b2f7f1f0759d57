#pragma once
// The memory nodes and components live in: blocks of one size carved in turn from large chunks.

#include <cstddef>
#include <new>

namespace sk {

// The frame walks nodes and components in the order they were made (the hook lists, the children of a
// node, a customer's limbs). From the general heap they lie among strings, lists and callbacks, so a
// busy world spreads its hot objects over far more memory than the caches hold. Here every object of
// one kind and size class follows the one made before it, and the kinds never mix.
// A freed block is kept on its class's list and handed out again, newest first; chunks are never given
// back. Thread-safe, as worlds may be made on several threads.
class ObjectArena {
  public:
    // The arenas: nodes, components, and tweens with their lists (TweenAllocator).
    enum Kind : unsigned { Nodes = 0, Components = 1, Tweens = 2 };

    static void* take(Kind kind, std::size_t bytes);
    static void give(Kind kind, void* block, std::size_t bytes) noexcept;
    // Bytes taken from the heap for the chunks of one arena so far.
    static std::size_t reservedBytes(Kind kind);
};

} // namespace sk
