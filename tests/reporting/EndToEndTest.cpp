// The built game, headless, against the built stallkeeper-server on 127.0.0.1: the records the run made
// reach the server's store, and the ad settings the server hands out reach the game's store.

#include <nlohmann/json.hpp>

#include <gtest/gtest.h>

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

namespace {

// A program started with its standard output on a pipe; stopped with SIGTERM when it is still running.
class Child {
  public:
    Child(const std::string& program, const std::vector<std::string>& args) {
        signal(SIGPIPE, SIG_IGN);
        int out[2];
        if (pipe(out) != 0)
            return;
        pid_ = fork();
        if (pid_ == 0) {
            dup2(out[1], STDOUT_FILENO);
            const int devnull = open("/dev/null", O_RDWR);
            dup2(devnull, STDIN_FILENO);
            dup2(devnull, STDERR_FILENO);
            close(out[0]);
            close(out[1]);
            std::vector<std::string> copies{program};
            copies.insert(copies.end(), args.begin(), args.end());
            std::vector<char*> argv;
            for (auto& a : copies)
                argv.push_back(a.data());
            argv.push_back(nullptr);
            execv(program.c_str(), argv.data());
            _exit(126);
        }
        close(out[1]);
        out_ = out[0];
    }
    ~Child() {
        if (pid_ > 0) {
            kill(pid_, SIGTERM);
            wait();
        }
        if (out_ >= 0)
            close(out_);
    }
    // The next line of its output; nothing when none comes within `seconds` (a guard against a hang).
    std::optional<std::string> readLine(int seconds = 30) {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
        for (;;) {
            if (const size_t at = buffer_.find('\n'); at != std::string::npos) {
                std::string line = buffer_.substr(0, at);
                buffer_.erase(0, at + 1);
                return line;
            }
            const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
                deadline - std::chrono::steady_clock::now());
            if (left.count() <= 0 || out_ < 0)
                return std::nullopt;
            pollfd p{out_, POLLIN, 0};
            if (poll(&p, 1, int(left.count())) <= 0)
                return std::nullopt;
            char chunk[4096];
            const ssize_t n = read(out_, chunk, sizeof chunk);
            if (n <= 0)
                return std::nullopt;
            buffer_.append(chunk, size_t(n));
        }
    }
    // Its whole remaining output and exit status.
    int finish(std::string& rest) {
        while (auto line = readLine(120))
            rest += *line + "\n";
        return wait();
    }

  private:
    int wait() {
        int status = 0;
        if (pid_ <= 0 || waitpid(pid_, &status, 0) != pid_)
            return -1;
        pid_ = -1;
        return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    }
    pid_t pid_ = -1;
    int out_ = -1;
    std::string buffer_;
};

struct TempFolder {
    std::filesystem::path path;
    TempFolder() {
        path = std::filesystem::temp_directory_path() / ("sk-e2e-" + std::to_string(getpid()));
        std::filesystem::remove_all(path);
        std::filesystem::create_directories(path);
    }
    ~TempFolder() { std::filesystem::remove_all(path); }
};

TEST(EndToEnd, AHeadlessRunReportsToTheServerAndAdoptsItsAdSettings) {
    TempFolder dir;
    const std::string db = (dir.path / "server.db").string();
    Child server(SK_SERVER_PROGRAM, {"--port", "0", "--db", db});
    const auto banner = server.readLine();
    ASSERT_TRUE(banner) << "the server did not start";
    // "stallkeeper-server: listening on http://127.0.0.1:PORT/ (...)"
    const size_t at = banner->find("http://127.0.0.1:");
    ASSERT_NE(at, std::string::npos) << *banner;
    const std::string url = banner->substr(at, banner->find('/', at + 7) - at);

    const std::string script = (dir.path / "run.txt").string();
    // Online whatever this machine's interfaces say (the server is on loopback); money from the
    // development key, then a purchase of the stall on sale; "net wait" lets each reply arrive before
    // the run goes on.
    std::ofstream(script)
        << "net on\nwait 0.5\nnet wait\nhold S 0.1\ntap stall 2 price\nwait 0.5\nnet wait\nsent\nprefs\n";
    Child game(SK_PROGRAM, {"play", "--headless", "--dev", "--seed", "7", "--data-dir",
                            (dir.path / "data").string(), "--server", url, "--script", script});
    std::string out;
    ASSERT_EQ(game.finish(out), 0) << out;

    std::vector<std::string> sentTables;
    std::optional<nlohmann::json> ads;
    for (size_t from = 0, to; (to = out.find('\n', from)) != std::string::npos; from = to + 1) {
        const auto line = nlohmann::json::parse(out.substr(from, to - from), nullptr, false);
        if (line.contains("sent"))
            for (const auto& r : line["sent"])
                sentTables.push_back(r["table"]);
        else if (line.contains("gameStrAds"))
            ads = nlohmann::json::parse(line["gameStrAds"].get<std::string>(), nullptr, false);
    }
    EXPECT_EQ(sentTables, (std::vector<std::string>{"pellinor_app_opening", "pellinor_game_completed",
                                                    "pellinor_game_playing"}));
    ASSERT_TRUE(ads);
    const auto shipped =
        nlohmann::json::parse(std::ifstream(SK_SOURCE_DIR "/server/ad-settings.json"), nullptr, false);
    ASSERT_TRUE(shipped.is_object());
    for (const auto& [name, value] : shipped.items())
        EXPECT_EQ((*ads)[name], value) << name;

    Child report(SK_SERVER_PROGRAM, {"report", "--db", db});
    std::string printed;
    ASSERT_EQ(report.finish(printed), 0) << printed;
    for (const char* table : {"pellinor_app_opening", "pellinor_game_completed", "pellinor_game_playing"})
        EXPECT_NE(printed.find(std::string(table) + " "), std::string::npos) << table << "\n" << printed;
    EXPECT_NE(printed.find("Toilet Parayla"), std::string::npos) << "the purchase's own fields\n" << printed;
}

} // namespace
