#pragma once
// Log lines appended to a file, each line in one write so that two programs on one file never mix
// their lines; past a size the file moves aside to "<path>.1" (the one before that is let go) and a
// fresh one starts.

#include "engine/core/LogSink.h"

#include <cstdint>
#include <string>

namespace sk {

class FileLogSink : public LogSink {
  public:
    static constexpr uint64_t defaultRotateBytes = 4u << 20;

    // `rotateBytes` 0: the file grows without bound.
    explicit FileLogSink(const std::string& path, uint64_t rotateBytes = defaultRotateBytes);
    ~FileLogSink() override;
    FileLogSink(const FileLogSink&) = delete;
    FileLogSink& operator=(const FileLogSink&) = delete;
    bool isOpen() const { return fd_ >= 0; }
    const std::string& path() const { return path_; }
    void write(std::string_view text) override;

  private:
    void open();
    // Moves a full file aside, or follows another program that already did.
    void rotateIfDue();

    std::string path_;
    uint64_t rotateBytes_;
    int fd_ = -1;
};

} // namespace sk
