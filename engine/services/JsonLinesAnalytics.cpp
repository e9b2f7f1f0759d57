#include "engine/services/JsonLinesAnalytics.h"

#include "engine/core/Log.h"

#include <nlohmann/json.hpp>

#include <cerrno>
#include <chrono>
#include <cmath>
#include <fcntl.h>
#include <unistd.h>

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
    // The whole line, break included, in one write on a file opened for appending: another game on
    // the same data folder appends to this file too, and a line written in pieces (as a stdio stream
    // does past its buffer) could take the other's between them. Each event of both is kept whole.
    std::string whole;
    whole.reserve(line.size() + 1);
    whole.append(line).push_back('\n');
    const int fd = ::open(path_.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0644);
    bool written = fd >= 0;
    for (size_t at = 0; written && at < whole.size();) {
        const ssize_t n = ::write(fd, whole.data() + at, whole.size() - at);
        if (n < 0 && errno == EINTR)
            continue;
        // Only a full disk or a signal cuts a write short; the rest still ends the line.
        written = n > 0;
        if (written)
            at += size_t(n);
    }
    if (fd >= 0 && ::close(fd) != 0)
        written = false;
    if (!written && healthy_)
        Log::warn("analytics: cannot write " + path_);
    healthy_ = written;
}

} // namespace sk
