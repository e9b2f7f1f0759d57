#pragma once
// Plays the game program headless on one data folder and kills it (SIGKILL) at random moments, then
// checks what the killed game left: an intact store, a player record never reset, and the level
// snapshot the game last showed (or a whole later one, when the kill fell in the middle of a command).

#include <cstdint>
#include <string>
#include <vector>

namespace sk::test {

class KillHarness {
  public:
    struct Figures {
        int runs = 0;
        int kills = 0;
        int losses = 0;
        // Kills that came before the game had answered every command (the rest came while it waited).
        int midway = 0;
        // One line per loss: the run, what was wrong.
        std::vector<std::string> problems;
    };

    // `program` is the game; `dataFolder` must exist (empty on the first run).
    KillHarness(std::string program, std::string dataFolder, uint64_t seed);

    // `runs` start-and-kill rounds on the folder, each checked when its game is dead.
    Figures run(int runs);

  private:
    struct Printed {
        bool any = false;
        std::string player;   // "gameStr" as the game last printed it
        std::string snapshot; // "lastLevel", "" when there was none
        bool hasSnapshot = false;
    };

    // One round: the printed state it saw, and whether it was killed while a command ran.
    bool playAndKill(int round, Printed& printed, bool& inFlight);
    // After a round: the store checked against what was printed; "" when all is well.
    std::string check(const Printed& printed, bool inFlight);

    std::string program_;
    std::string folder_;
    uint64_t seed_;
    uint64_t state_;
    std::string firstUser_;
    int32_t openings_ = 0;
    int32_t level_ = 0;
    Printed last_;
    // How long a round takes to print all its answers, and so the range of random kill moments.
    double fullRunMs_ = 1500;
    double maxDelayMs_ = 1500;
    bool measured_ = false;

    uint64_t next();
    int below(int n) { return int(next() % uint64_t(n)); }
};

} // namespace sk::test
