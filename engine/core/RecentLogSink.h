#pragma once
// The latest log lines, up to a bound, and how many older ones were let go: a log read now and then
// (the play driver's "log") over a run of any length.

#include "engine/core/LogSink.h"

#include <cstddef>
#include <cstdint>
#include <deque>
#include <mutex>
#include <string>
#include <vector>

namespace sk {

class RecentLogSink : public LogSink {
  public:
    // Play writes about 40 lines a minute, so this holds well over an hour of the latest lines (more
    // than any reader lets pass between two logs) while a run left alone for days stays at a few hundred KB.
    static constexpr size_t defaultCapacity = 4096;

    explicit RecentLogSink(size_t capacity = defaultCapacity) : capacity_(capacity) {}

    void write(std::string_view text) override;

    struct Taken {
        // Oldest first.
        std::vector<std::string> lines;
        // Lines written since the last take that were let go to keep the bound.
        uint64_t dropped = 0;
    };
    // The lines kept and the count dropped since the last take; both start again from nothing.
    Taken take();

    size_t capacity() const { return capacity_; }

  private:
    size_t capacity_;
    // Guards the lines: a log line may come from another thread (the desktop's GL warm-up).
    std::mutex mutex_;
    std::deque<std::string> lines_;
    uint64_t dropped_ = 0;
};

} // namespace sk
