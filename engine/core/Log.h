#pragma once
// The one log the game writes its texts to; sinks decide where they go (console, file, memory).

#include "engine/core/LogLevel.h"
#include "engine/core/LogSink.h"

#include <memory>
#include <string_view>

namespace sk {

class Log {
  public:
    // Passes `text` unchanged to every sink whose lowest level it reaches.
    static void write(std::string_view text, LogLevel level = LogLevel::info);
    static void warn(std::string_view text) { write(text, LogLevel::warning); }
    static void error(std::string_view text) { write(text, LogLevel::error); }
    // `lowest`: the least level of line the sink is given.
    static void addSink(std::shared_ptr<LogSink> sink, LogLevel lowest = LogLevel::info);
    static void removeSink(const std::shared_ptr<LogSink>& sink);
    // Console output on or off (on by default); tests turn it off to keep their output short.
    static void setConsole(bool on);
    // The least level the console shows (info by default: every line).
    static void setConsoleLevel(LogLevel lowest);
};

} // namespace sk
