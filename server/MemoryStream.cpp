/*
 * Plays a client's bytes from a view, which must outlive the stream, and collects what is written
 * back.
 */
#include "server/MemoryStream.h"

#include <algorithm>
#include <cstring>

namespace sk::server {

ssize_t MemoryStream::read(char* ptr, size_t size) {
    if (ahead_.empty()) {
        // A 5000-byte request is taken as 4096, then 904 bytes; a read returns only what is left
        // of the current piece, even when asked for more.
        ahead_ = request_.substr(read_, 4096);
        read_ += ahead_.size();
    }
    const size_t n = std::min(size, ahead_.size());
    if (n > 0)
        std::memcpy(ptr, ahead_.data(), n);
    ahead_.remove_prefix(n);
    return ssize_t(n);
}

ssize_t MemoryStream::write(const char* ptr, size_t size) {
    written_.append(ptr, size);
    return ssize_t(size);
}

void MemoryStream::get_remote_ip_and_port(std::string& ip, int& port) const {
    ip = "127.0.0.1";
    port = 0;
}

void MemoryStream::get_local_ip_and_port(std::string& ip, int& port) const {
    ip = "127.0.0.1";
    port = 0;
}

} // namespace sk::server
