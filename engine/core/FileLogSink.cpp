#include "engine/core/FileLogSink.h"

#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace sk {

namespace {

bool sameFile(const struct stat& a, const struct stat& b) {
    return a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

} // namespace

FileLogSink::FileLogSink(const std::string& path, uint64_t rotateBytes)
    : path_(path), rotateBytes_(rotateBytes) {
    open();
}

FileLogSink::~FileLogSink() {
    if (fd_ >= 0)
        ::close(fd_);
}

void FileLogSink::open() {
    if (fd_ >= 0)
        ::close(fd_);
    // O_APPEND: every write lands at the end as the file is then, whoever else writes to it.
    fd_ = ::open(path_.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0644);
}

void FileLogSink::rotateIfDue() {
    if (rotateBytes_ == 0)
        return;
    struct stat mine {};
    if (::fstat(fd_, &mine) != 0)
        return;
    struct stat named {};
    if (::stat(path_.c_str(), &named) != 0 || !sameFile(mine, named)) {
        // Another program moved the file aside: write where its name now points.
        open();
        return;
    }
    if (uint64_t(mine.st_size) < rotateBytes_)
        return;
    // One program moves it; one that waited here finds the name on a fresh file and follows.
    if (::flock(fd_, LOCK_EX) != 0)
        return;
    if (::stat(path_.c_str(), &named) == 0 && sameFile(mine, named)) {
        const std::string aside = path_ + ".1";
        std::rename(path_.c_str(), aside.c_str());
    }
    ::flock(fd_, LOCK_UN);
    open();
}

void FileLogSink::write(std::string_view text) {
    if (fd_ < 0)
        return;
    rotateIfDue();
    if (fd_ < 0)
        return;
    std::string line;
    line.reserve(text.size() + 1);
    line.append(text);
    line.push_back('\n');
    // One write for the whole line; a short one (a full disk) writes the rest, or gives up.
    const char* p = line.data();
    size_t left = line.size();
    while (left > 0) {
        const ssize_t n = ::write(fd_, p, left);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return;
        p += n;
        left -= size_t(n);
    }
}

} // namespace sk
