#pragma once
// The one log the game writes its texts to; sinks decide where they go (console, file, memory).

#include <cstdio>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

namespace sk {

class LogSink {
  public:
    virtual ~LogSink() = default;
    virtual void write(std::string_view text) = 0;
};

// Lines to standard error.
class ConsoleLogSink : public LogSink {
  public:
    void write(std::string_view text) override;
};

// Lines appended to a file, flushed each line so a crash loses nothing.
class FileLogSink : public LogSink {
  public:
    explicit FileLogSink(const std::string& path);
    ~FileLogSink() override;
    bool isOpen() const { return file_ != nullptr; }
    void write(std::string_view text) override;

  private:
    std::FILE* file_ = nullptr;
};

// Lines kept in memory, for tests.
class MemoryLogSink : public LogSink {
  public:
    void write(std::string_view text) override { lines_.emplace_back(text); }
    const std::vector<std::string>& lines() const { return lines_; }
    bool contains(std::string_view text) const;
    void clear() { lines_.clear(); }

  private:
    std::vector<std::string> lines_;
};

class Log {
  public:
    // Passes `text` unchanged to every sink.
    static void write(std::string_view text);
    static void addSink(std::shared_ptr<LogSink> sink);
    static void removeSink(const std::shared_ptr<LogSink>& sink);
    // Console output on or off (on by default); tests turn it off to keep their output short.
    static void setConsole(bool on);
};

// Installs a memory sink for its lifetime (and silences the console), for tests.
class ScopedLogCapture {
  public:
    ScopedLogCapture();
    ~ScopedLogCapture();
    const MemoryLogSink& sink() const { return *sink_; }
    bool contains(std::string_view text) const { return sink_->contains(text); }
    const std::vector<std::string>& lines() const { return sink_->lines(); }

  private:
    std::shared_ptr<MemoryLogSink> sink_;
};

} // namespace sk
