#include "engine/services/CappedFile.h"

#include <cerrno>
#include <cstdint>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace sk {

bool CappedFile::read(const std::string& path, size_t maxBytes, std::string& out, std::string& error) {
    out.clear();
    error.clear();
    // Not waiting for a writer: a pipe or a device is refused below, once its kind is known.
    const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
        error = std::strerror(errno);
        return false;
    }
    struct stat info {};
    bool ok = false;
    if (::fstat(fd, &info) != 0) {
        error = std::strerror(errno);
    } else if (!S_ISREG(info.st_mode)) {
        error = S_ISDIR(info.st_mode) ? "a folder, not a file" : "not a regular file";
    } else if (uint64_t(info.st_size) > maxBytes) {
        error = "larger than " + std::to_string(maxBytes) + " bytes";
    } else {
        // The size may change while reading (a file being written): the limit holds for what is read.
        char buffer[65536];
        ok = true;
        for (;;) {
            const ssize_t n = ::read(fd, buffer, sizeof buffer);
            if (n < 0 && errno == EINTR)
                continue;
            if (n < 0) {
                error = std::strerror(errno);
                ok = false;
                break;
            }
            if (n == 0)
                break;
            if (out.size() + size_t(n) > maxBytes) {
                error = "larger than " + std::to_string(maxBytes) + " bytes";
                ok = false;
                break;
            }
            out.append(buffer, size_t(n));
        }
    }
    ::close(fd);
    if (!ok)
        out.clear();
    return ok;
}

} // namespace sk
