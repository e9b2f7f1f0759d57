/*
 * Passes each text to the console, then to the added sinks in the order they were added.
 */
#include "engine/core/Log.h"

#include "engine/core/ConsoleLogSink.h"

#include <algorithm>
#include <mutex>
#include <vector>

namespace sk {

namespace {
struct LogState {
    std::mutex mutex;
    std::vector<std::shared_ptr<LogSink>> sinks;
    bool console = true;
    ConsoleLogSink consoleSink;
};
// Built on first use, so static initialisers elsewhere can already log.
LogState& state() {
    static LogState s;
    return s;
}
} // namespace

void Log::write(std::string_view text) {
    auto& s = state();
    // Held while the sinks run, so a sink must not call back into Log: std::mutex is not
    // recursive.
    std::lock_guard lock(s.mutex);
    if (s.console)
        s.consoleSink.write(text);
    for (auto& sink : s.sinks)
        sink->write(text);
}

void Log::addSink(std::shared_ptr<LogSink> sink) {
    auto& s = state();
    std::lock_guard lock(s.mutex);
    s.sinks.push_back(std::move(sink));
}

void Log::removeSink(const std::shared_ptr<LogSink>& sink) {
    auto& s = state();
    std::lock_guard lock(s.mutex);
    std::erase(s.sinks, sink);
}

void Log::setConsole(bool on) {
    auto& s = state();
    std::lock_guard lock(s.mutex);
    s.console = on;
}

} // namespace sk
