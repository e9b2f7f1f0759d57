#pragma once
// A memory log sink installed for its lifetime, with the console silenced: what tests read the log with.

#include "engine/core/MemoryLogSink.h"

#include <memory>

namespace sk {

class ScopedLogCapture {
  public:
    ScopedLogCapture();
    ~ScopedLogCapture();
    ScopedLogCapture(const ScopedLogCapture&) = delete;
    ScopedLogCapture& operator=(const ScopedLogCapture&) = delete;
    const MemoryLogSink& sink() const { return *sink_; }
    bool contains(std::string_view text) const { return sink_->contains(text); }
    const std::vector<std::string>& lines() const { return sink_->lines(); }

  private:
    std::shared_ptr<MemoryLogSink> sink_;
};

} // namespace sk
