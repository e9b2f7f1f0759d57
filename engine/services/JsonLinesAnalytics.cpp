#include "engine/services/JsonLinesAnalytics.h"

#include "engine/core/Log.h"

#include <nlohmann/json.hpp>

#include <chrono>
#include <cmath>
#include <fstream>

namespace sk {

JsonLinesAnalytics::JsonLinesAnalytics(std::string path, Clock clock)
    : path_(std::move(path)), clock_(std::move(clock)) {
    if (!clock_)
        clock_ = [] {
            return int64_t(std::chrono::duration_cast<std::chrono::seconds>(
                               std::chrono::system_clock::now().time_since_epoch())
                               .count());
        };
}

void JsonLinesAnalytics::gameStarted(const std::string& level) {
    nlohmann::ordered_json line;
    line["event"] = "gameStarted";
    line["time"] = clock_();
    line["level"] = level;
    append(line.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace));
}

void JsonLinesAnalytics::gameFinished(bool isLevelComplete, float score, const std::string& level) {
    nlohmann::ordered_json line;
    line["event"] = "gameFinished";
    line["time"] = clock_();
    line["level"] = level;
    line["isLevelComplete"] = isLevelComplete;
    // JSON has no infinity or NaN; such a score is written as 0 rather than breaking the line.
    line["score"] = std::isfinite(score) ? double(score) : 0.0;
    append(line.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace));
}

void JsonLinesAnalytics::append(const std::string& line) {
    if (path_.empty())
        return;
    std::ofstream out(path_, std::ios::app | std::ios::binary);
    if (out)
        out << line << '\n';
    if (!out && healthy_) {
        healthy_ = false;
        Log::write("analytics: cannot write " + path_);
    } else if (out) {
        healthy_ = true;
    }
}

} // namespace sk
