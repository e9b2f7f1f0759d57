#pragma once
// The built program run as a user runs it: arguments, standard input, what it prints and how it ends.

#include <optional>
#include <string>
#include <vector>

namespace sk::test {

class ProgramRun {
  public:
    struct Result {
        int exitCode = -1; // the exit status; 128 + N when a signal N ended it
        std::string out, err;
    };

    // Runs the program to its end with `input` on standard input (then closed). A `setUp` (shell lines)
    // runs first, in a mount namespace of its own (mounts, limits), in the process that then becomes the
    // program.
    static Result run(const std::vector<std::string>& args, const std::string& input = "",
                      const std::string& setUp = "");

    // Starts the program and leaves it running, for a conversation over its pipes.
    explicit ProgramRun(const std::vector<std::string>& args, const std::string& setUp = "");
    // The program's process id (a test reaches its mount namespace through /proc/PID/root).
    int pid() const { return pid_; }
    ~ProgramRun();
    ProgramRun(const ProgramRun&) = delete;
    ProgramRun& operator=(const ProgramRun&) = delete;

    bool started() const { return pid_ > 0; }
    void send(const std::string& text);
    // Sends `chunk` again and again, as an endless input would, until the program closes its end (true)
    // or `timeoutSeconds` have passed (false).
    bool sendUntilClosed(const std::string& chunk, int timeoutSeconds);
    // The next line of standard output (without its line break), waiting for it at most `timeoutSeconds`
    // (a guard against a hang, not a measure); nothing when it does not come.
    std::optional<std::string> readLine(int timeoutSeconds = 60);
    void closeInput();
    // Waits for the end, collecting whatever is still to come on both outputs.
    Result finish();

  private:
    int pid_ = -1;
    int in_ = -1, out_ = -1, err_ = -1;
    std::string outBuffer_, errBuffer_;
};

} // namespace sk::test
