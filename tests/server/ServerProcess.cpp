#include "tests/server/ServerProcess.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <sstream>

namespace sk::test {

ServerProcess::ServerProcess(const std::string& program, const std::vector<std::string>& args,
                             const std::string& logFile, const std::vector<std::string>& environment)
    : logFile_(logFile) {
    int out[2];
    if (pipe(out) != 0)
        return;
    std::vector<std::string> words{program};
    words.insert(words.end(), args.begin(), args.end());
    std::vector<char*> argv;
    for (auto& w : words)
        argv.push_back(w.data());
    argv.push_back(nullptr);
    std::vector<std::string> env(environment);
    pid_ = fork();
    if (pid_ == 0) {
        dup2(out[1], STDOUT_FILENO);
        const int log = open(logFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        if (log >= 0)
            dup2(log, STDERR_FILENO);
        close(out[0]);
        close(out[1]);
        for (auto& e : env)
            putenv(e.data());
        execv(program.c_str(), argv.data());
        _exit(126);
    }
    close(out[1]);
    // "stallkeeper-server: listening on http://HOST:PORT/ (...)"
    std::string line;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    pollfd ready{out[0], POLLIN, 0};
    while (line.find('\n') == std::string::npos && std::chrono::steady_clock::now() < deadline &&
           poll(&ready, 1, 100) >= 0) {
        char c;
        if ((ready.revents & (POLLIN | POLLHUP)) && read(out[0], &c, 1) == 1)
            line += c;
        else if (ready.revents & POLLHUP)
            break;
    }
    close(out[0]);
    const size_t at = line.find("http://");
    const size_t colon = at == std::string::npos ? std::string::npos : line.find(':', at + 7);
    if (colon != std::string::npos)
        port_ = std::atoi(line.c_str() + colon + 1);
}

ServerProcess::~ServerProcess() {
    if (pid_ > 0)
        terminate();
}

void ServerProcess::kill() {
    if (pid_ <= 0)
        return;
    ::kill(pid_, SIGKILL);
    waitpid(pid_, nullptr, 0);
    pid_ = -1;
}

int ServerProcess::terminate() {
    if (pid_ <= 0)
        return -1;
    ::kill(pid_, SIGTERM);
    int status = 0;
    waitpid(pid_, &status, 0);
    pid_ = -1;
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

std::string ServerProcess::log() const {
    std::ifstream in(logFile_);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

} // namespace sk::test
