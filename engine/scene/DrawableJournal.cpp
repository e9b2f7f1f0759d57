#include "engine/scene/DrawableJournal.h"

#include "engine/core/Component.h"

#include <algorithm>

namespace sk {

namespace {

std::vector<DrawableJournal*>& journals() {
    static std::vector<DrawableJournal*> all;
    return all;
}

} // namespace

DrawableJournal::DrawableJournal() {
    journals().push_back(this);
}

DrawableJournal::~DrawableJournal() {
    std::erase(journals(), this);
}

void DrawableJournal::clear() {
    entries_.clear();
    overflowed_ = false;
}

void DrawableJournal::record(Component& drawable) {
    for (DrawableJournal* j : journals()) {
        if (j->overflowed_)
            continue;
        if (j->entries_.size() >= capacity) {
            // A reader that stopped looking (a minimised window) must not make the journal grow
            // without end; it walks the world once instead.
            j->entries_.clear();
            j->entries_.shrink_to_fit();
            j->overflowed_ = true;
            continue;
        }
        j->entries_.emplace_back(drawable);
    }
}

} // namespace sk
