/*
 * Forks a child process with its three standard streams on pipes, then feeds it and collects its
 * output and exit code. The parent's pipe ends are held in members where -1 means closed, and the
 * read loops run on that. Line reading and the final collection fill the same two buffers, so
 * output not yet handed out as a line still reaches the result. Finishing reaps the child and
 * clears its id; the destructor does this if the caller has not.
 */
#include "tests/driver/ProgramRun.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>

namespace sk::test {

namespace {

void closeFd(int& fd) {
    if (fd >= 0)
        close(fd);
    fd = -1;
}

// Appends what is ready on `fd`; false at its end.
bool drain(int& fd, std::string& into) {
    char buf[8192];
    const ssize_t n = read(fd, buf, sizeof buf);
    if (n > 0) {
        into.append(buf, size_t(n));
        return true;
    }
    // An interrupted or not-ready read is not the end: the caller polls again. Other errors close
    // the descriptor just as end of file does.
    if (n < 0 && (errno == EINTR || errno == EAGAIN))
        return true;
    closeFd(fd);
    return false;
}

} // namespace

ProgramRun::ProgramRun(const std::vector<std::string>& args, const std::string& setUp) {
    // A child's write to a closed pipe must not end the test program.
    signal(SIGPIPE, SIG_IGN);
    int in[2], out[2], err[2];
    if (pipe(in) != 0 || pipe(out) != 0 || pipe(err) != 0)
        return;
    pid_ = fork();
    if (pid_ == 0) {
        dup2(in[0], STDIN_FILENO);
        dup2(out[1], STDOUT_FILENO);
        dup2(err[1], STDERR_FILENO);
        // The originals must go once duplicated: a child still holding in[1] would never see the
        // end of its own input.
        for (int fd : {in[0], in[1], out[0], out[1], err[0], err[1]})
            close(fd);
        std::vector<char*> argv;
        std::string program = SK_PROGRAM;
        // The shell's lines run in a mount namespace of their own, then the shell becomes the program
        // (same process, so pid() is the program's).
        std::vector<std::string> wrapper = {"unshare", "-rm", "/bin/sh", "-c",
                                            setUp + "\nexec \"$0\" \"$@\""};
        if (!setUp.empty())
            for (auto& w : wrapper)
                argv.push_back(w.data());
        // After the wrapper's script this argument becomes the shell's $0 and the rest become
        // "$@", so no quoting of the arguments is needed.
        argv.push_back(program.data());
        std::vector<std::string> copies(args);
        for (auto& a : copies)
            argv.push_back(a.data());
        argv.push_back(nullptr);
        if (setUp.empty())
            execv(program.c_str(), argv.data());
        else
            execvp("unshare", argv.data());
        // Reached only when exec fails; _exit leaves the test program's inherited exit handlers
        // and stdio buffers alone.
        _exit(126);
    }
    // If the parent kept the write ends of the outputs, its reads would never reach end of file.
    close(in[0]);
    close(out[1]);
    close(err[1]);
    in_ = in[1];
    out_ = out[0];
    err_ = err[0];
}

ProgramRun::~ProgramRun() {
    if (pid_ > 0) {
        closeInput();
        finish();
    }
}

void ProgramRun::send(const std::string& text) {
    size_t done = 0;
    while (in_ >= 0 && done < text.size()) {
        const ssize_t n = write(in_, text.data() + done, text.size() - done);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return;
        done += size_t(n);
    }
}

bool ProgramRun::sendUntilClosed(const std::string& chunk, int timeoutSeconds) {
    if (in_ < 0)
        return true;
    // Without waiting when the pipe is full, so that the deadline holds against a program that has
    // stopped reading but not ended.
    const int flags = fcntl(in_, F_GETFL);
    fcntl(in_, F_SETFL, flags | O_NONBLOCK);
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(timeoutSeconds);
    bool closed = false;
    while (!closed && std::chrono::steady_clock::now() < deadline) {
        pollfd fd = {in_, POLLOUT, 0};
        if (poll(&fd, 1, 100) <= 0)
            continue;
        // A full pipe (EAGAIN) or a partial write just goes round again until the deadline.
        closed = (fd.revents & (POLLERR | POLLHUP)) ||
                 (write(in_, chunk.data(), chunk.size()) < 0 && errno == EPIPE);
    }
    fcntl(in_, F_SETFL, flags);
    return closed;
}

std::optional<std::string> ProgramRun::readLine(int timeoutSeconds) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(timeoutSeconds);
    for (;;) {
        const size_t end = outBuffer_.find('\n');
        if (end != std::string::npos) {
            std::string line = outBuffer_.substr(0, end);
            outBuffer_.erase(0, end + 1);
            return line;
        }
        // An unfinished last line stays in outBuffer_ for finish() to return.
        if (out_ < 0)
            return std::nullopt;
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
            deadline - std::chrono::steady_clock::now());
        if (left.count() <= 0)
            return std::nullopt;
        // Errors are drained too, or a child blocked on a full error pipe would never print the
        // awaited line.
        pollfd fds[2] = {{out_, POLLIN, 0}, {err_, POLLIN, 0}};
        if (poll(fds, err_ >= 0 ? 2 : 1, int(left.count())) <= 0)
            continue;
        if (fds[0].revents)
            drain(out_, outBuffer_);
        if (err_ >= 0 && fds[1].revents)
            drain(err_, errBuffer_);
    }
}

void ProgramRun::closeInput() {
    closeFd(in_);
}

ProgramRun::Result ProgramRun::finish() {
    Result r;
    while (out_ >= 0 || err_ >= 0) {
        pollfd fds[2];
        nfds_t n = 0;
        int* which[2];
        for (int* fd : {&out_, &err_}) {
            if (*fd >= 0) {
                fds[n] = {*fd, POLLIN, 0};
                which[n++] = fd;
            }
        }
        if (poll(fds, n, -1) < 0 && errno != EINTR)
            break;
        for (nfds_t i = 0; i < n; ++i)
            if (fds[i].revents)
                drain(*which[i], which[i] == &out_ ? outBuffer_ : errBuffer_);
    }
    // Before waitpid, so that a child which closed its outputs but still reads input can end.
    closeInput();
    closeFd(out_);
    closeFd(err_);
    int status = 0;
    // For example, a child killed by signal 9 gives 137.
    if (pid_ > 0 && waitpid(pid_, &status, 0) == pid_)
        r.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    pid_ = -1;
    r.out = std::move(outBuffer_);
    r.err = std::move(errBuffer_);
    return r;
}

ProgramRun::Result ProgramRun::run(const std::vector<std::string>& args, const std::string& input,
                                   const std::string& setUp) {
    ProgramRun p(args, setUp);
    if (!p.started())
        return {};
    // Fed whole before reading: the inputs of these runs are small enough for the pipe.
    p.send(input);
    // finish() closes the input only after both outputs end, so a program reading to end of input
    // would otherwise hang here.
    p.closeInput();
    return p.finish();
}

} // namespace sk::test
