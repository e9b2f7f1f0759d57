/*
 * Keeps one libpq connection and reconnects on demand: get returns the live one or tries anew once
 * the pause is over, and check, called after a failed command, drops a dead one. Both report
 * failures to lose, which sets the next pause. down_ tracks this connection's outage, while the
 * shared outage_ flag decides which connection logs its start and end.
 */
#include "server/PostgresConnection.h"

#include "server/RecordStore.h"

#include <libpq-fe.h>

#include <algorithm>
#include <iostream>

namespace sk::server {

PostgresConnection::PostgresConnection(std::string location, bool readOnly,
                                       std::shared_ptr<std::atomic<bool>> outage)
    : location_(std::move(location)), readOnly_(readOnly), outage_(std::move(outage)) {}

PostgresConnection::~PostgresConnection() {
    PQfinish(connection_);
}

bool PostgresConnection::connect(std::string& error) {
    PQfinish(connection_);
    // A default wait for the connection that the address may override (it comes later).
    const char* keys[] = {"connect_timeout", "dbname", nullptr};
    const char* values[] = {"3", location_.c_str(), nullptr};
    // The 1 makes libpq expand dbname as a whole connection string or URI.
    connection_ = PQconnectdbParams(keys, values, 1);
    if (!connection_ || PQstatus(connection_) != CONNECTION_OK) {
        error = connection_ ? PQerrorMessage(connection_) : "out of memory";
        while (!error.empty() && (error.back() == '\n' || error.back() == ' '))
            error.pop_back();
        // A failed attempt still leaves an object to free, after its message has been copied.
        PQfinish(connection_);
        connection_ = nullptr;
        return false;
    }
    const char* setUp = readOnly_
                            ? "SET default_transaction_read_only = on; SET client_min_messages = warning"
                            : "SET client_min_messages = warning";
    PGresult* result = PQexec(connection_, setUp);
    const bool ok = PQresultStatus(result) == PGRES_COMMAND_OK;
    PQclear(result);
    if (!ok) {
        error = PQerrorMessage(connection_);
        PQfinish(connection_);
        connection_ = nullptr;
    }
    return ok;
}

pg_conn* PostgresConnection::get(std::string& error) {
    if (connection_ && PQstatus(connection_) == CONNECTION_OK)
        return connection_;
    const auto now = std::chrono::steady_clock::now();
    // During the pause callers get the last error at once instead of each waiting for a connection
    // attempt.
    if (down_ && now < nextTry_) {
        error = "the records database is unreachable: " + lastError_;
        return nullptr;
    }
    std::string why;
    if (connect(why)) {
        // exchange returns the old value, so of the connections sharing the flag only the first
        // one back logs it.
        if (outage_->exchange(false))
            std::cerr << std::string("stallkeeper-server: the records database is reachable again\n");
        down_ = false;
        pause_ = firstPause;
        return connection_;
    }
    lose(why);
    error = "the records database is unreachable: " + why;
    return nullptr;
}

void PostgresConnection::check() {
    // A command that failed for its own reasons, such as bad SQL, leaves the status OK and the
    // connection is kept.
    if (connection_ && PQstatus(connection_) == CONNECTION_BAD) {
        std::string why = PQerrorMessage(connection_);
        while (!why.empty() && (why.back() == '\n' || why.back() == ' '))
            why.pop_back();
        PQfinish(connection_);
        connection_ = nullptr;
        lose(why);
    }
}

void PostgresConnection::lose(const std::string& why) {
    const auto now = std::chrono::steady_clock::now();
    if (!down_) {
        if (!outage_->exchange(true))
            std::cerr << "stallkeeper-server: the records database " + RecordStore::shown(location_) +
                             " is unreachable (" + why + "); posts are refused with 503 until it is back\n";
        down_ = true;
        pause_ = firstPause;
    } else {
        // Pauses run 100, 200, 400, 800, 1600, 3200, then 5000 ms.
        pause_ = std::min(pause_ * 2, longestPause);
    }
    lastError_ = why;
    // Counted from after the failed attempt, so a slow connect does not eat up the pause.
    nextTry_ = now + pause_;
}

} // namespace sk::server
