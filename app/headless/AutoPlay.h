#pragma once
// The autoplay bot: plays level after level through the play driver's commands, reading the game's
// state as the driver's state line holds it (taken in process), and sums up each level as one row of
// the balancing table.

#include "app/headless/AutoPlayOptions.h"
#include "app/headless/AutoPlayRules.h"
#include "app/headless/AutoPlayState.h"

#include <nlohmann/json.hpp>

#include <cstdint>
#include <cstdio>
#include <map>
#include <set>
#include <string>

namespace sk {

class PlayDriver;

class AutoPlay {
  public:
    using Json = nlohmann::ordered_json;

    // One level as the bot played it.
    struct Row {
        uint64_t seed = 0;
        int level = 0;
        int definition = 0;
        bool finished = false;
        // Finished, but only after the time limit.
        bool late = false;
        // Why a level that did not finish stopped ("time limit", "never started", ...).
        std::string note;
        // The level's own play clock when the finish was tapped (or when the bot gave up).
        double time = 0;
        int arrived = 0;
        int served = 0;
        int lost = 0;
        int earned = 0;
        int spent = 0;
        int boughtByMoney = 0;
        int boughtByVideo = 0;
        int interstitials = 0;
        // Simulated seconds per wall-clock second over the level, end screen included.
        double speed = 0;
    };

    // A level not finished after this much of its own play clock is reported late; the bot plays on
    // until the finish (so the levels after it are measured too) or gives up at four times the limit.
    static constexpr double timeLimitSeconds = 30 * 60;
    static constexpr double giveUpSeconds = 4 * timeLimitSeconds;

    // Takes the driver's answers (PlayDriver::setAnswerSink) for as long as it plays, so none reaches
    // the table's stream; its state comes from the driver's probe.
    AutoPlay(PlayDriver& driver, const AutoPlayOptions& options, uint64_t seed);

    // Plays the asked number of levels, printing each row on `out` as it is done. 0 when every level
    // was finished within the time limit; 1 when one was late or not finished (the run stops there).
    int play(std::FILE* out);

    static Json rowJson(const Row& row, AutoPlayRules::Videos videos);
    static std::string tableHeader();
    static std::string tableLine(const Row& row, AutoPlayRules::Videos videos);

    // "stallkeeper autoplay ...": the words after "autoplay". The exit code (2 for a malformed line).
    static int main(int argc, char** argv);

  private:
    // Runs one driver command; false (and the bot stops) when the driver ended the run or refused it.
    bool command(const std::string& line);
    // The state as the state line would read now; an empty state once the driver stopped. Valid until
    // the next call.
    const AutoPlayState& state();

    Row playLevel();
    // An ad on screen or the rating prompt: dealt with as the options say. True when one was there.
    bool handleOverlays(const AutoPlayState& state, Row& row);
    // Sends one customer; the state afterwards. `now`: the game clock of the state it was chosen from.
    AutoPlayState serve(const AutoPlayRules::Serve& serve, double now);
    // Buys one offer; the state afterwards.
    AutoPlayState buy(const AutoPlayRules::Purchase& purchase, int moneyBefore, double now, Row& row);
    // Ends the ad on screen as the options say; true when it was watched to the end.
    bool endAd();

    std::set<int64_t> passedCustomers(double now) const;
    std::set<std::string> passedOffers(double now) const;

    PlayDriver& driver_;
    // The last state read, kept for the capacity of its lists.
    AutoPlayState last_;
    AutoPlayOptions options_;
    uint64_t seed_;
    bool failed_ = false;

    // Per level: when a customer or an offer that could not be served or bought is tried again.
    std::map<int64_t, double> customerRetry_;
    std::map<std::string, double> offerRetry_;
    std::set<int64_t> sent_;
    std::set<int64_t> lost_;
};

} // namespace sk
