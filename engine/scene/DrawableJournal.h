#pragma once
// The drawables made since a renderer last looked, so it finds new ones without walking every component.

#include "engine/core/Ref.h"

#include <cstddef>
#include <vector>

namespace sk {

class Component;

// Mesh renderers, world texts, particle effects and canvases record themselves here when they are
// attached. Every journal alive at that moment gets them, in creation order; nothing is recorded while
// no journal exists, so worlds nobody draws pay nothing.
class DrawableJournal {
  public:
    DrawableJournal();
    ~DrawableJournal();
    DrawableJournal(const DrawableJournal&) = delete;
    DrawableJournal& operator=(const DrawableJournal&) = delete;

    // What was recorded since the last clear, oldest first (of every world: the reader filters).
    const std::vector<Ref<Component>>& entries() const { return entries_; }
    // More was made than the journal keeps since the last clear: the reader must look at the whole
    // world again. The entries are then empty.
    bool overflowed() const { return overflowed_; }
    void clear();

    // Called by the drawable kinds from onCreate.
    static void record(Component& drawable);

    // Entries kept between two clears before the journal gives up on them.
    static constexpr size_t capacity = 1u << 16;

  private:
    std::vector<Ref<Component>> entries_;
    bool overflowed_ = false;
};

} // namespace sk
