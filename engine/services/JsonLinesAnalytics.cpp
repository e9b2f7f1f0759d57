/*
 * Builds one JSON object per event, its members in the order they are set, and hands the text to
 * append, which opens, writes and closes the file for that line alone. No handle is held between
 * events, and a failed write shows only in the healthy flag and the log.
 */
#include "engine/services/JsonLinesAnalytics.h"

#include "engine/core/Log.h"

#include <nlohmann/json.hpp>

#include <chrono>
#include <cmath>
#include <cstdio>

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
    // The dump stays on one line; invalid UTF-8 in the level is replaced, where the default
    // handler would throw.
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
    // Plain stdio: file streams would add their locale machinery to the browser's download.
    std::FILE* out = std::fopen(path_.c_str(), "ab");
    bool written = false;
    if (out) {
        written =
            std::fwrite(line.data(), 1, line.size(), out) == line.size() && std::fputc('\n', out) != EOF;
        // Closing flushes buffered bytes, so a full disk may show only here. fclose stands first
        // so that it runs even after a failed write.
        written = std::fclose(out) == 0 && written;
    }
    if (!written && healthy_)
        Log::write("analytics: cannot write " + path_);
    // A later success sets the flag again, so the next failure after it is logged too.
    healthy_ = written;
}

} // namespace sk
