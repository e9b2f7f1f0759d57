#pragma once
// Log lines to standard error.

#include "engine/core/LogSink.h"

namespace sk {

class ConsoleLogSink : public LogSink {
  public:
    void write(std::string_view text) override;
};

} // namespace sk
