/*
 * Sends the log to a file for as long as the object lives and, unless verbose, cuts the console to
 * warnings first. Without a folder or file it warns and leaves the console alone.
 */
#include "app/desktop/DesktopLog.h"

#include "engine/backends/native/DataFolder.h"
#include "engine/core/FileLogSink.h"
#include "engine/core/Log.h"

#include <cerrno>
#include <cstring>

namespace sk {

DesktopLog::DesktopLog(std::string_view dataDir, bool verbose) {
    if (!verbose)
        Log::setConsoleLevel(LogLevel::warning);
    const std::string folder = DataFolder::locateState(dataDir);
    std::string error;
    if (!DataFolder::create(folder, error)) {
        Log::warn("log: no log file (" + error + ")");
        return;
    }
    const std::string path = folder + "/" + std::string(fileName);
    auto file = std::make_shared<FileLogSink>(path);
    if (!file->isOpen()) {
        Log::warn("log: cannot write " + path + ": " + std::strerror(errno));
        return;
    }
    // Kept only once open, so an empty path() means no file and the destructor removes just what
    // was added.
    file_ = std::move(file);
    path_ = path;
    Log::addSink(file_);
}

DesktopLog::~DesktopLog() {
    if (file_)
        Log::removeSink(file_);
    Log::setConsoleLevel(LogLevel::info);
}

} // namespace sk
