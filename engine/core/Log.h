#pragma once
// The one log the game writes its texts to; sinks decide where they go (console, file, memory).

#include "engine/core/LogSink.h"

#include <memory>
#include <string_view>

namespace sk {

class Log {
  public:
    // Passes `text` unchanged to every sink.
    static void write(std::string_view text);
    static void addSink(std::shared_ptr<LogSink> sink);
    static void removeSink(const std::shared_ptr<LogSink>& sink);
    // Console output on or off (on by default); tests turn it off to keep their output short.
    static void setConsole(bool on);
};

} // namespace sk
