#include "server/ServerLog.h"

#include <atomic>
#include <cerrno>
#include <mutex>
#include <string>
#include <unistd.h>

namespace sk::server {
namespace {

std::atomic<bool> quiet{false};
std::mutex writing;

} // namespace

void ServerLog::line(std::string_view text) {
    if (quiet)
        return;
    std::string whole(text);
    whole += '\n';
    // One write per line; the lock covers a pipe or file that takes it in parts.
    const std::lock_guard<std::mutex> lock(writing);
    std::size_t done = 0;
    while (done < whole.size()) {
        const ssize_t n = ::write(STDERR_FILENO, whole.data() + done, whole.size() - done);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return;
        done += std::size_t(n);
    }
}

void ServerLog::silence(bool on) {
    quiet = on;
}

} // namespace sk::server
