#pragma once
// A cpp-httplib server on 127.0.0.1 with a free port, serving on its own thread for one test.

#include <httplib.h>

#include <chrono>
#include <string>
#include <thread>

namespace sk::test {

class LocalServer {
  public:
    httplib::Server http;

    // Routes are added to `http` before start().
    bool start() {
        port_ = http.bind_to_any_port("127.0.0.1");
        if (port_ <= 0)
            return false;
        thread_ = std::thread([this] { http.listen_after_bind(); });
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
        while (!http.is_running() && std::chrono::steady_clock::now() < deadline)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        return http.is_running();
    }
    ~LocalServer() {
        http.stop();
        if (thread_.joinable())
            thread_.join();
    }

    int port() const { return port_; }
    std::string url(const std::string& path) const {
        return "http://127.0.0.1:" + std::to_string(port_) + path;
    }

  private:
    int port_ = 0;
    std::thread thread_;
};

} // namespace sk::test
