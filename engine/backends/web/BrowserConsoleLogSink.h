#pragma once
// The game's log lines on the browser's console, every level as debug messages (hidden unless asked
// for); emscripten's own runtime errors keep their path.

#include "engine/core/LogSink.h"

namespace sk {

class BrowserConsoleLogSink : public LogSink {
  public:
    void write(std::string_view text) override { writeAt(LogLevel::info, text); }
    void writeAt(LogLevel level, std::string_view text) override;
};

} // namespace sk
