/*
 * Claims a data folder through an exclusive flock on a file inside it. The open descriptor is the
 * claim: on success it moves into a DataFolderLock, whose destructor closes it and so frees the
 * folder.
 */
#include "engine/backends/native/DataFolderLock.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <sys/file.h>
#include <unistd.h>

namespace sk {

DataFolderLock::Result DataFolderLock::acquire(const std::string& folder,
                                               std::unique_ptr<DataFolderLock>& lock, std::string& error) {
    // Any claim the caller still holds goes first: flock treats a second open of the same file as
    // a rival, even within one process.
    lock.reset();
    error.clear();
    const std::string file = (std::filesystem::path(folder) / lockFileName).string();
    // Not inherited by programs the game starts (a browser for the store page), which would keep the
    // folder claimed after the game has ended.
    const int fd = ::open(file.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (fd < 0) {
        error = "cannot make the lock file " + file + ": " + std::strerror(errno);
        return Result::Failed;
    }
    int rc;
    do
        rc = ::flock(fd, LOCK_EX | LOCK_NB);
    while (rc != 0 && errno == EINTR);
    if (rc != 0) {
        // Saved before close, which may overwrite errno.
        const int code = errno;
        ::close(fd);
        if (code == EWOULDBLOCK) {
            error = "the data folder " + folder + " is in use by another running game";
            return Result::InUse;
        }
        error = "cannot lock " + file + ": " + std::strerror(code);
        return Result::Failed;
    }
    lock.reset(new DataFolderLock(fd));
    return Result::Held;
}

DataFolderLock::~DataFolderLock() {
    if (fd_ >= 0)
        ::close(fd_);
}

} // namespace sk
