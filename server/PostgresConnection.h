#pragma once
// One libpq connection to the records database that comes back by itself: after the database went
// away it is tried again with a growing pause, and the outage is logged once, not per request.

#include <atomic>
#include <chrono>
#include <memory>
#include <string>

struct pg_conn;

namespace sk::server {

class PostgresConnection {
  public:
    // `readOnly` connections refuse every write on the database's side too. Connections that share
    // `outage` say an outage once between them.
    PostgresConnection(std::string location, bool readOnly, std::shared_ptr<std::atomic<bool>> outage);
    ~PostgresConnection();
    PostgresConnection(const PostgresConnection&) = delete;
    PostgresConnection& operator=(const PostgresConnection&) = delete;

    // The live connection, connecting when due; null while the database cannot be reached (`error`
    // says why). Not thread-safe: each user holds its own or a lock.
    pg_conn* get(std::string& error);
    // After a failed command: when the connection itself is gone, the outage begins.
    void check();

    // The pause before the next attempt doubles from this up to the cap.
    static constexpr std::chrono::milliseconds firstPause{100};
    static constexpr std::chrono::milliseconds longestPause{5000};

  private:
    bool connect(std::string& error);
    void lose(const std::string& why);

    std::string location_;
    bool readOnly_;
    pg_conn* connection_ = nullptr;
    std::shared_ptr<std::atomic<bool>> outage_;
    bool down_ = false;
    std::string lastError_;
    std::chrono::milliseconds pause_ = firstPause;
    std::chrono::steady_clock::time_point nextTry_{};
};

} // namespace sk::server
