#pragma once
// The server's records in SQLite: one row per posted record with its table, time, path and fields.

#include <cstdint>
#include <memory>
#include <mutex>
#include <ostream>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

struct sqlite3;

namespace sk::server {

struct StoredRow {
    int64_t id = 0;
    std::string table;
    // UTC, "YYYY-MM-DD HH:MM:SS".
    std::string received;
    // "live" or "development": the path the record came in on.
    std::string channel;
    // The fields as a JSON object, in the order sent.
    std::string fieldsJson;
};

struct DayCount {
    std::string day;
    std::string table;
    int64_t count = 0;
};

class RecordStore {
  public:
    // Opens (creating when `create`) the database file; null with `error` set when it cannot.
    static std::unique_ptr<RecordStore> open(const std::string& path, bool create, std::string& error);
    ~RecordStore();
    RecordStore(const RecordStore&) = delete;
    RecordStore& operator=(const RecordStore&) = delete;

    // Stores one record in its own transaction (bound parameters only). Safe from several threads.
    bool add(std::string_view table, std::string_view channel,
             const std::vector<std::pair<std::string, std::string>>& fields, std::string_view receivedUtc,
             std::string& error);
    std::vector<DayCount> countsPerTableAndDay() const;
    // The newest `limit` records, newest first.
    std::vector<StoredRow> last(int limit) const;
    // The report: counts per table and day, then the last `limit` records.
    void printReport(std::ostream& out, int limit) const;

    // Now in UTC, in the stored form.
    static std::string nowUtc();

  private:
    explicit RecordStore(sqlite3* db) : db_(db) {}

    sqlite3* db_;
    mutable std::mutex mutex_;
};

} // namespace sk::server
