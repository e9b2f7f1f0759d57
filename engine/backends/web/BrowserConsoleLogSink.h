#pragma once
// The game's log lines on the browser's console: what the game did as debug messages (hidden unless
// asked for), its warnings and errors as warnings; emscripten's own runtime errors keep their path.

#include "engine/core/LogSink.h"

namespace sk {

class BrowserConsoleLogSink : public LogSink {
  public:
    void write(std::string_view text) override { writeAt(LogLevel::info, text); }
    void writeAt(LogLevel level, std::string_view text) override;
};

} // namespace sk
