/*
 * Passes each line to the console and then to the added sinks in the order they were added. One
 * mutex guards the sink list and the console settings, so threads take turns.
 */
#include "engine/core/Log.h"

#include "engine/core/ConsoleLogSink.h"

#include <algorithm>
#include <mutex>
#include <vector>

namespace sk {

namespace {
struct Entry {
    std::shared_ptr<LogSink> sink;
    LogLevel lowest;
};
struct LogState {
    std::mutex mutex;
    std::vector<Entry> sinks;
    bool console = true;
    LogLevel consoleLowest = LogLevel::info;
    ConsoleLogSink consoleSink;
};
LogState& state() {
    // Built on first use, so logging already works while other files' statics are being set up.
    static LogState s;
    return s;
}
} // namespace

void Log::write(std::string_view text, LogLevel level) {
    auto& s = state();
    std::lock_guard lock(s.mutex);
    if (s.console && level >= s.consoleLowest)
        s.consoleSink.write(text);
    // The lock is held through the writes, so a sink must not call Log itself.
    for (auto& entry : s.sinks)
        if (level >= entry.lowest)
            entry.sink->writeAt(level, text);
}

void Log::addSink(std::shared_ptr<LogSink> sink, LogLevel lowest) {
    auto& s = state();
    std::lock_guard lock(s.mutex);
    s.sinks.push_back({std::move(sink), lowest});
}

void Log::removeSink(const std::shared_ptr<LogSink>& sink) {
    auto& s = state();
    std::lock_guard lock(s.mutex);
    // A sink added twice loses both entries; an unknown one changes nothing.
    std::erase_if(s.sinks, [&](const Entry& e) { return e.sink == sink; });
}

void Log::setConsole(bool on) {
    auto& s = state();
    std::lock_guard lock(s.mutex);
    s.console = on;
}

void Log::setConsoleLevel(LogLevel lowest) {
    auto& s = state();
    std::lock_guard lock(s.mutex);
    s.consoleLowest = lowest;
}

} // namespace sk
