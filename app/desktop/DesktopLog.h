#pragma once
// Where the window program's log goes while it lives: every line to stallkeeper.log in the state
// folder (rotated), and on standard error only warnings and errors, or every line when verbose.

#include <memory>
#include <string>
#include <string_view>

namespace sk {

class FileLogSink;

class DesktopLog {
  public:
    static constexpr std::string_view fileName = "stallkeeper.log";

    // `dataDir`: the --data-dir value, where the log then goes; empty for the state folder.
    DesktopLog(std::string_view dataDir, bool verbose);
    ~DesktopLog();
    DesktopLog(const DesktopLog&) = delete;
    DesktopLog& operator=(const DesktopLog&) = delete;

    // The log file's path; empty when none could be opened (said on standard error).
    const std::string& path() const { return path_; }

  private:
    std::shared_ptr<FileLogSink> file_;
    std::string path_;
};

} // namespace sk
