/*
 * Points the process's standard error at a temporary file by swapping the descriptor, so text that
 * libraries write is caught too. The destructor puts the descriptor back, reads the file and
 * prints the lines the filter keeps. A savedStderr_ of -1 means nothing was redirected.
 */
#include "app/desktop/StderrFilter.h"

#include <unistd.h>

#include <cstdio>
#include <string>

namespace sk {

StderrFilter::StderrFilter(Keep keep) : keep_(std::move(keep)) {
    std::fflush(stderr);
    std::FILE* file = std::tmpfile();
    if (!file)
        return; // nothing held back: the lines simply show
    // The duplicate keeps the temporary file alive after fclose.
    held_ = dup(fileno(file));
    std::fclose(file);
    savedStderr_ = held_ >= 0 ? dup(STDERR_FILENO) : -1;
    if (savedStderr_ < 0 || dup2(held_, STDERR_FILENO) < 0) {
        if (savedStderr_ >= 0)
            close(savedStderr_);
        if (held_ >= 0)
            close(held_);
        savedStderr_ = held_ = -1;
    }
}

StderrFilter::~StderrFilter() {
    if (savedStderr_ < 0)
        return;
    // Flushed before the descriptor is restored, or buffered text would bypass the filter.
    std::fflush(stderr);
    dup2(savedStderr_, STDERR_FILENO);
    close(savedStderr_);
    std::string text;
    // The offset is shared with the redirected descriptor and stands after the last write, hence
    // the rewind.
    if (lseek(held_, 0, SEEK_SET) == 0) {
        char buf[4096];
        ssize_t n;
        while ((n = read(held_, buf, sizeof buf)) > 0)
            text.append(buf, size_t(n));
    }
    close(held_);
    size_t start = 0;
    while (start < text.size()) {
        size_t end = text.find('\n', start);
        if (end == std::string::npos)
            end = text.size();
        const std::string_view line(text.data() + start, end - start);
        if (keep_(line))
            std::fprintf(stderr, "%.*s\n", int(line.size()), line.data());
        start = end + 1;
    }
}

bool StderrFilter::notAudioDriverNoise(std::string_view line) {
    for (std::string_view noise : {"ALSA lib ", "AL lib: ", "[ALSOFT] "})
        if (line.substr(0, noise.size()) == noise)
            return false;
    return true;
}

} // namespace sk
