#pragma once
// Log lines appended to a file, flushed each line so a crash loses nothing.

#include "engine/core/LogSink.h"

#include <cstdio>
#include <string>

namespace sk {

class FileLogSink : public LogSink {
  public:
    explicit FileLogSink(const std::string& path);
    ~FileLogSink() override;
    FileLogSink(const FileLogSink&) = delete;
    FileLogSink& operator=(const FileLogSink&) = delete;
    bool isOpen() const { return file_ != nullptr; }
    void write(std::string_view text) override;

  private:
    std::FILE* file_ = nullptr;
};

} // namespace sk
