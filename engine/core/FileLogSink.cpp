/*
 * Appends lines to a file opened once for the object's life; if opening failed, each write is
 * silently dropped.
 */
#include "engine/core/FileLogSink.h"

namespace sk {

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

} // namespace sk
