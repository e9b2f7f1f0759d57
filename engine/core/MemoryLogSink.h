#pragma once
// Log lines kept in memory, for tests.

#include "engine/core/LogSink.h"

#include <string>
#include <vector>

namespace sk {

class MemoryLogSink : public LogSink {
  public:
    void write(std::string_view text) override { lines_.emplace_back(text); }
    const std::vector<std::string>& lines() const { return lines_; }
    bool contains(std::string_view text) const;
    void clear() { lines_.clear(); }

  private:
    std::vector<std::string> lines_;
};

} // namespace sk
