#pragma once
// The publisher's analytics kit: game-started and game-finished events, each with an optional level.

#include <string>

namespace sk {

class AnalyticsKit {
  public:
    AnalyticsKit() = default;
    AnalyticsKit(const AnalyticsKit&) = delete;
    AnalyticsKit& operator=(const AnalyticsKit&) = delete;
    virtual ~AnalyticsKit() = default;

    // A game (or, with a level text, a level) has started. "" = no level.
    virtual void gameStarted(const std::string& level) = 0;
    // A level has ended, completed or not, with its score.
    virtual void gameFinished(bool isLevelComplete, float score, const std::string& level) = 0;
};

} // namespace sk
