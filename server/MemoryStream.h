#pragma once
// One connection's bytes held in memory, as cpp-httplib's server reads and writes a socket: what the
// client sent and what the server wrote back, to a client that stays to read every answer.

#include <httplib.h>

#include <string>
#include <string_view>

namespace sk::server {

class MemoryStream : public httplib::Stream {
  public:
    explicit MemoryStream(std::string_view request) : request_(request) {}

    bool is_readable() const override { return true; }
    bool is_writable() const override { return true; }
    // 0 once every byte sent has been read.
    ssize_t read(char* ptr, size_t size) override;
    ssize_t write(const char* ptr, size_t size) override;
    void get_remote_ip_and_port(std::string& ip, int& port) const override;
    void get_local_ip_and_port(std::string& ip, int& port) const override;
    socket_t socket() const override { return INVALID_SOCKET; }

    // What a socket's stream does between two requests of a connection: it is made afresh, so what the
    // last one read ahead of its request (the rest of its 4 KiB read) is lost.
    void nextRequest() { ahead_ = {}; }
    bool drained() const { return read_ == request_.size() && ahead_.empty(); }
    const std::string& written() const { return written_; }

  private:
    std::string_view request_;
    size_t read_ = 0;
    // Read from the request as a socket's stream reads: 4 KiB at a time, then handed out from here.
    std::string_view ahead_;
    std::string written_;
};

} // namespace sk::server
