#pragma once
// A destination for log lines (console, file, memory).

#include "engine/core/LogLevel.h"

#include <string_view>

namespace sk {

class LogSink {
  public:
    virtual ~LogSink() = default;
    virtual void write(std::string_view text) = 0;
    // What the log calls; a sink that shows levels apart (the browser's console) overrides it.
    virtual void writeAt(LogLevel level, std::string_view text) {
        (void)level;
        write(text);
    }
};

} // namespace sk
