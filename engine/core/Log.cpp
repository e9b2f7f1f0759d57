#include "engine/core/Log.h"

#include <algorithm>
#include <cstdio>

namespace sk {

namespace {
struct LogState {
    std::mutex mutex;
    std::vector<std::shared_ptr<LogSink>> sinks;
    bool console = true;
    ConsoleLogSink consoleSink;
};
LogState& state() {
    static LogState s;
    return s;
}
} // namespace

void ConsoleLogSink::write(std::string_view text) {
    std::fprintf(stderr, "%.*s\n", int(text.size()), text.data());
}

FileLogSink::FileLogSink(const std::string& path) : file_(std::fopen(path.c_str(), "a")) {}

FileLogSink::~FileLogSink() {
    if (file_)
        std::fclose(file_);
}

void FileLogSink::write(std::string_view text) {
    if (!file_)
        return;
    std::fprintf(file_, "%.*s\n", int(text.size()), text.data());
    std::fflush(file_);
}

bool MemoryLogSink::contains(std::string_view text) const {
    return std::any_of(lines_.begin(), lines_.end(),
                       [&](const std::string& l) { return l.find(text) != std::string::npos; });
}

void Log::write(std::string_view text) {
    auto& s = state();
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

ScopedLogCapture::ScopedLogCapture() : sink_(std::make_shared<MemoryLogSink>()) {
    Log::addSink(sink_);
    Log::setConsole(false);
}

ScopedLogCapture::~ScopedLogCapture() {
    Log::removeSink(sink_);
    Log::setConsole(true);
}

} // namespace sk
