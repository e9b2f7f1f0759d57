/*
 * Keeps the newest lines under one mutex, so the lines taken and the dropped count belong to the
 * same moment.
 */
#include "engine/core/RecentLogSink.h"

#include <iterator>

namespace sk {

void RecentLogSink::write(std::string_view text) {
    std::lock_guard lock(mutex_);
    // Without this, size would equal capacity at zero and pop_front would run on an empty deque.
    if (capacity_ == 0) {
        ++dropped_;
        return;
    }
    if (lines_.size() == capacity_) {
        lines_.pop_front();
        ++dropped_;
    }
    lines_.emplace_back(text);
}

RecentLogSink::Taken RecentLogSink::take() {
    std::lock_guard lock(mutex_);
    Taken taken;
    taken.lines.assign(std::make_move_iterator(lines_.begin()), std::make_move_iterator(lines_.end()));
    taken.dropped = dropped_;
    lines_.clear();
    dropped_ = 0;
    return taken;
}

} // namespace sk
