#pragma once
// An analytics kit that appends each event as one JSON line to a file (in the data folder), so a run's
// events can be read back by tools and tests. Each line is one append, so games sharing the folder
// (a second one plays on a copy of the store) keep every event of each, none cut into another.

#include "engine/services/AnalyticsKit.h"

#include <cstdint>
#include <functional>
#include <string>

namespace sk {

class JsonLinesAnalytics final : public AnalyticsKit {
  public:
    // Seconds since 1970 (UTC) of an event; the system clock unless replaced.
    using Clock = std::function<int64_t()>;

    static constexpr const char* fileName = "analytics.jsonl";

    // Appends to `path`; "" records nothing (no data folder, the browser).
    explicit JsonLinesAnalytics(std::string path, Clock clock = {});

    // {"event":"gameStarted","time":T,"level":"3"}
    void gameStarted(const std::string& level) override;
    // {"event":"gameFinished","time":T,"level":"3","isLevelComplete":true,"score":0}
    void gameFinished(bool isLevelComplete, float score, const std::string& level) override;

    const std::string& path() const { return path_; }
    // False once a line could not be written (logged once); events are never fatal to the game.
    bool healthy() const { return healthy_; }

  private:
    void append(const std::string& line);

    std::string path_;
    Clock clock_;
    bool healthy_ = true;
};

} // namespace sk
