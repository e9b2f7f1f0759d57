/*
 * Keeps records in one SQLite table and reads them back for the report. A store comes only from
 * open, which sets up the table first. One mutex guards the single connection: adding a record and
 * each of the two queries hold it for their whole run. The report calls both queries in turn
 * without a lock of its own, so a record added in between can appear in its list but not in its
 * counts.
 */
#include "server/RecordStore.h"

#include <nlohmann/json.hpp>
#include <sqlite3.h>

#include <chrono>
#include <ctime>
#include <iomanip>

namespace sk::server {
namespace {

// Runs on every open, hence IF NOT EXISTS. AUTOINCREMENT never reuses an id, so a higher id means
// a later insert. The index covers the first ten characters of received, which are the day.
constexpr const char* schema =
    "CREATE TABLE IF NOT EXISTS records ("
    " id INTEGER PRIMARY KEY AUTOINCREMENT,"
    " tb TEXT NOT NULL,"
    " received TEXT NOT NULL,"
    " channel TEXT NOT NULL,"
    " fields TEXT NOT NULL);"
    "CREATE INDEX IF NOT EXISTS records_day ON records (tb, substr(received, 1, 10));";

// One prepared statement, finalised when it goes out of scope.
class Statement {
  public:
    // A failed prepare leaves the pointer null, which ok() reports and sqlite3_finalize accepts.
    Statement(sqlite3* db, const char* sql) { sqlite3_prepare_v2(db, sql, -1, &statement_, nullptr); }
    ~Statement() { sqlite3_finalize(statement_); }
    Statement(const Statement&) = delete;
    Statement& operator=(const Statement&) = delete;

    bool ok() const { return statement_ != nullptr; }
    // Parameters count from 1, while result columns count from 0. SQLITE_TRANSIENT makes SQLite
    // copy the text, so the view need not outlive the call.
    void bind(int index, std::string_view text) {
        sqlite3_bind_text(statement_, index, text.data(), static_cast<int>(text.size()), SQLITE_TRANSIENT);
    }
    void bind(int index, int value) { sqlite3_bind_int(statement_, index, value); }
    int step() { return sqlite3_step(statement_); }
    std::string text(int column) const {
        const auto* value = sqlite3_column_text(statement_, column);
        // A NULL column gives a null pointer, which must not reach std::string. The copy matters
        // because SQLite may drop its buffer at the next step.
        return value ? reinterpret_cast<const char*>(value) : "";
    }
    int64_t integer(int column) const { return sqlite3_column_int64(statement_, column); }

  private:
    sqlite3_stmt* statement_ = nullptr;
};

} // namespace

std::unique_ptr<RecordStore> RecordStore::open(const std::string& path, bool create, std::string& error) {
    sqlite3* db = nullptr;
    const int flags = create ? (SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE) : SQLITE_OPEN_READWRITE;
    if (sqlite3_open_v2(path.c_str(), &db, flags, nullptr) != SQLITE_OK) {
        // SQLite usually hands back a handle even when opening fails. It carries the message, so
        // it is read first and then closed.
        error = "cannot open " + path + ": " + (db ? sqlite3_errmsg(db) : "out of memory");
        sqlite3_close(db);
        return nullptr;
    }
    // Waits up to two seconds for a lock held by another connection, such as a report run beside
    // the server, before giving up as busy.
    sqlite3_busy_timeout(db, 2000);
    char* message = nullptr;
    // WAL mode lets readers go on while a record is being written.
    if (sqlite3_exec(db, "PRAGMA journal_mode=WAL;", nullptr, nullptr, &message) != SQLITE_OK ||
        sqlite3_exec(db, schema, nullptr, nullptr, &message) != SQLITE_OK) {
        error = path + ": " + (message ? message : "cannot set up the records table");
        sqlite3_free(message);
        sqlite3_close(db);
        return nullptr;
    }
    // The constructor is private, so std::make_unique cannot call it. From here the store owns the
    // handle and closes it.
    return std::unique_ptr<RecordStore>(new RecordStore(db));
}

RecordStore::~RecordStore() {
    sqlite3_close(db_);
}

bool RecordStore::add(std::string_view table, std::string_view channel,
                      const std::vector<std::pair<std::string, std::string>>& fields,
                      std::string_view receivedUtc, std::string& error) {
    // Starting from an explicit object makes a record without fields "{}" instead of "null". The
    // ordered type keeps the order sent.
    nlohmann::ordered_json object = nlohmann::ordered_json::object();
    for (const auto& [name, value] : fields)
        object[name] = value;
    // Fields were checked as UTF-8; replacing keeps a stray byte from ever failing the write.
    const std::string json = object.dump(-1, ' ', false, nlohmann::ordered_json::error_handler_t::replace);

    std::lock_guard lock(mutex_);
    // Declared after the lock, so the statement is finalised before the mutex is released.
    Statement insert(db_, "INSERT INTO records (tb, received, channel, fields) VALUES (?1, ?2, ?3, ?4)");
    if (!insert.ok()) {
        error = sqlite3_errmsg(db_);
        return false;
    }
    insert.bind(1, table);
    insert.bind(2, receivedUtc);
    insert.bind(3, channel);
    insert.bind(4, json);
    // An INSERT returns no rows, so success is SQLITE_DONE. The message is read under the lock
    // because it belongs to the shared connection.
    if (insert.step() != SQLITE_DONE) {
        error = sqlite3_errmsg(db_);
        return false;
    }
    return true;
}

std::vector<DayCount> RecordStore::countsPerTableAndDay() const {
    std::lock_guard lock(mutex_);
    // Days are written year first, so sorting them as text also sorts them by time.
    Statement query(db_, "SELECT substr(received, 1, 10) AS day, tb, count(*) FROM records"
                         " GROUP BY day, tb ORDER BY day, tb");
    std::vector<DayCount> counts;
    while (query.ok() && query.step() == SQLITE_ROW)
        counts.push_back({query.text(0), query.text(1), query.integer(2)});
    return counts;
}

std::vector<StoredRow> RecordStore::last(int limit) const {
    std::lock_guard lock(mutex_);
    Statement query(db_, "SELECT id, tb, received, channel, fields FROM records ORDER BY id DESC LIMIT ?1");
    std::vector<StoredRow> rows;
    if (!query.ok())
        return rows;
    // A limit of 0 gives no rows; SQLite takes a negative one as no limit.
    query.bind(1, limit);
    while (query.step() == SQLITE_ROW)
        rows.push_back({query.integer(0), query.text(1), query.text(2), query.text(3), query.text(4)});
    return rows;
}

void RecordStore::printReport(std::ostream& out, int limit) const {
    const auto counts = countsPerTableAndDay();
    out << "Records per table and day (UTC):\n";
    if (counts.empty())
        out << "  none\n";
    for (const auto& c : counts)
        out << "  " << c.day << "  " << std::left << std::setw(26) << c.table << std::right << " " << c.count
            << "\n";
    const auto rows = last(limit);
    out << "Last " << rows.size() << " records:\n";
    for (const auto& r : rows)
        out << "  #" << r.id << "  " << r.received << "  " << r.channel << "  " << r.table << "  "
            << r.fieldsJson << "\n";
}

std::string RecordStore::nowUtc() {
    const std::time_t now = std::chrono::system_clock::to_time_t(std::chrono::system_clock::now());
    std::tm parts{};
    gmtime_r(&now, &parts);
    char text[32];
    // The text takes 19 characters and a NUL. Its first ten are the day that the index and the
    // count query cut out, so a change of format must change those too.
    std::strftime(text, sizeof text, "%Y-%m-%d %H:%M:%S", &parts);
    return text;
}

} // namespace sk::server
