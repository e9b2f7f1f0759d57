#pragma once
// The built stallkeeper-server as a child process on a free port: started with its options, its port
// read from the line it prints once it listens, its standard error kept in a file.

#include <string>
#include <vector>

namespace sk::test {

class ServerProcess {
  public:
    // `environment` entries ("NAME=value") are added to the program's.
    ServerProcess(const std::string& program, const std::vector<std::string>& args,
                  const std::string& logFile, const std::vector<std::string>& environment = {});
    // Terminates it (SIGTERM) unless it was killed already.
    ~ServerProcess();
    ServerProcess(const ServerProcess&) = delete;
    ServerProcess& operator=(const ServerProcess&) = delete;

    // The port it listens on, 0 when it did not start within 10 s.
    int port() const { return port_; }
    void kill();
    // Its exit status after SIGTERM, -1 when it did not end normally.
    int terminate();
    std::string log() const;

  private:
    int pid_ = -1;
    int port_ = 0;
    std::string logFile_;
};

} // namespace sk::test
