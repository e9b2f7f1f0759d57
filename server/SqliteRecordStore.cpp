/*
 * Keeps the records in one SQLite file through a single connection, which writeBatch() and
 * select() share under mutex_. open() either attaches read-only to a file that already has a
 * records table, or creates the file if needed, brings its schema up to date and only then starts
 * the writing. A batch is stored in one transaction, so it is kept whole or not at all. fieldSql()
 * and integerSql() run nothing themselves: they return SQL expressions for use inside a query.
 */
#include "server/SqliteRecordStore.h"

#include <sqlite3.h>

#include <algorithm>
#include <iostream>

namespace sk::server {
namespace {

// One prepared statement, finalised when it goes out of scope.
class Statement {
  public:
    // A failed prepare leaves the pointer null, so ok() has to be asked before the statement is
    // stepped.
    Statement(sqlite3* db, const std::string& sql) {
        sqlite3_prepare_v2(db, sql.c_str(), int(sql.size()), &statement_, nullptr);
    }
    ~Statement() { sqlite3_finalize(statement_); }
    Statement(const Statement&) = delete;
    Statement& operator=(const Statement&) = delete;

    bool ok() const { return statement_ != nullptr; }
    // SQLite takes its own copy of the text, so the caller's buffer may go right after the call.
    // Parameters count from 1, while the columns of text() count from 0.
    bool bind(int index, std::string_view text) {
        return sqlite3_bind_text(statement_, index, text.data(), static_cast<int>(text.size()),
                                 SQLITE_TRANSIENT) == SQLITE_OK;
    }
    int step() { return sqlite3_step(statement_); }
    void reset() {
        sqlite3_reset(statement_);
        sqlite3_clear_bindings(statement_);
    }
    int columns() const { return sqlite3_column_count(statement_); }
    std::string text(int column) const {
        // The text is fetched before its length, since the fetch may convert the value and so
        // change its byte count. SQL NULL becomes an empty string.
        const auto* value = sqlite3_column_text(statement_, column);
        return value ? std::string(reinterpret_cast<const char*>(value),
                                   size_t(sqlite3_column_bytes(statement_, column)))
                     : "";
    }

  private:
    sqlite3_stmt* statement_ = nullptr;
};

// Runs one or more statements separated by semicolons. The message is allocated by SQLite and has
// to be freed with sqlite3_free.
bool exec(sqlite3* db, const char* sql, std::string& error) {
    char* message = nullptr;
    if (sqlite3_exec(db, sql, nullptr, nullptr, &message) == SQLITE_OK)
        return true;
    error = message ? message : sqlite3_errmsg(db);
    sqlite3_free(message);
    return false;
}

// Each step takes the schema from the version before it to its own. The first is the records table
// as the server has always made it, so a file from before versioning takes it without a change.
constexpr const char* steps[] = {
    "CREATE TABLE IF NOT EXISTS records ("
    " id INTEGER PRIMARY KEY AUTOINCREMENT,"
    " tb TEXT NOT NULL,"
    " received TEXT NOT NULL,"
    " channel TEXT NOT NULL,"
    " fields TEXT NOT NULL);"
    "CREATE INDEX IF NOT EXISTS records_day ON records (tb, substr(received, 1, 10));",
    // The summary walks each table in the order records came.
    "CREATE INDEX IF NOT EXISTS records_table ON records (tb, id);",
};
// Adding a step without raising schemaVersion, or the reverse, stops the build.
static_assert(std::size(steps) == SqliteRecordStore::schemaVersion);

} // namespace

// The write lock is taken before the version is read, so two servers starting on the same file
// cannot both apply the same steps. Everything, the table creation included, is undone by the
// rollback if a step fails.
bool SqliteRecordStore::migrate(sqlite3* db, std::string& error) {
    if (!exec(db, "BEGIN IMMEDIATE", error))
        return false;
    int version = 0;
    bool ok = exec(db, "CREATE TABLE IF NOT EXISTS schema_version (version INTEGER NOT NULL)", error);
    if (ok) {
        Statement query(db, "SELECT max(version) FROM schema_version");
        // max() over an empty table still returns a row, holding NULL; that reads as "" and so as
        // version 0.
        if (query.ok() && query.step() == SQLITE_ROW)
            version = std::atoi(query.text(0).c_str());
    }
    if (ok && version > schemaVersion) {
        error = "its schema (version " + std::to_string(version) + ") is newer than this server's (" +
                std::to_string(schemaVersion) + ")";
        ok = false;
    }
    // The version is also the index of the next step: a file at version 1 runs only steps[1],
    // which adds the records_table index, and one at 2 runs none.
    for (int step = version; ok && step < schemaVersion; ++step)
        ok = exec(db, steps[step], error);
    if (ok && version < schemaVersion) {
        // The old row is deleted first, so that the table holds a single row with the current
        // version.
        Statement clear(db, "DELETE FROM schema_version");
        Statement set(db, "INSERT INTO schema_version (version) VALUES (?1)");
        ok = clear.ok() && clear.step() == SQLITE_DONE && set.ok() &&
             set.bind(1, std::to_string(schemaVersion)) && set.step() == SQLITE_DONE;
        if (!ok)
            error = sqlite3_errmsg(db);
    }
    std::string ignored;
    if (!ok) {
        exec(db, "ROLLBACK", ignored);
        return false;
    }
    return exec(db, "COMMIT", error);
}

// Returns an open connection that the caller must close, or null. Go by the pointer: `error` may
// still hold the first mode's message when the second one succeeded.
sqlite3* SqliteRecordStore::openReadOnly(const std::string& path, std::string& error) {
    // Through a URI, so that a path with '?' or '#' stays a path.
    std::string uri = "file:";
    for (const unsigned char c : path) {
        // '%' is escaped as well, or a file named "a%20b" would be looked up as "a b". A '?'
        // (0x3f) becomes %3F.
        if (c == '?' || c == '#' || c == '%' || c < 0x20) {
            static constexpr char hex[] = "0123456789ABCDEF";
            uri += '%';
            uri += hex[c >> 4];
            uri += hex[c & 0xf];
        } else {
            uri += char(c);
        }
    }
    for (const char* mode : {"?mode=ro", "?mode=ro&immutable=1"}) {
        sqlite3* db = nullptr;
        const int opened =
            sqlite3_open_v2((uri + mode).c_str(), &db, SQLITE_OPEN_READONLY | SQLITE_OPEN_URI, nullptr);
        if (opened == SQLITE_OK) {
            sqlite3_busy_timeout(db, 2000);
            // Reading is what fails when a WAL file's -shm cannot be made beside it (a read-only
            // mount): then the file is read as it stands, which nothing can change through that mount.
            Statement probe(db, "SELECT count(*) FROM sqlite_schema");
            if (probe.ok() && probe.step() == SQLITE_ROW)
                return db;
        }
        error = "cannot open " + path + ": " + (db ? sqlite3_errmsg(db) : "out of memory");
        // SQLite usually hands back a connection even when opening fails, so it is closed in
        // either case. The probe has gone out of scope by now, which lets the close succeed.
        sqlite3_close(db);
    }
    return nullptr;
}

std::unique_ptr<RecordStore> SqliteRecordStore::open(const std::string& path, bool create,
                                                     std::string& error) {
    if (!create) {
        sqlite3* db = openReadOnly(path, error);
        if (!db)
            return nullptr;
        bool hasRecords = false;
        {
            // Finalised before a close, which would otherwise leave the connection open.
            Statement table(db, "SELECT 1 FROM sqlite_schema WHERE type = 'table' AND name = 'records'");
            hasRecords = table.ok() && table.step() == SQLITE_ROW;
        }
        if (!hasRecords) {
            error = path + " holds no records table";
            sqlite3_close(db);
            return nullptr;
        }
        // A store opened this way is neither migrated nor set writing.
        return std::unique_ptr<RecordStore>(new SqliteRecordStore(db));
    }
    sqlite3* db = nullptr;
    if (sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr) !=
        SQLITE_OK) {
        error = "cannot open " + path + ": " + (db ? sqlite3_errmsg(db) : "out of memory");
        sqlite3_close(db);
        return nullptr;
    }
    // Waits up to two seconds for another connection's lock before a statement fails as busy.
    sqlite3_busy_timeout(db, 2000);
    std::string why;
    // The journal mode cannot be switched to WAL inside a transaction, so it is set before
    // migrate() begins one.
    if (!exec(db, "PRAGMA journal_mode=WAL;", why) || !migrate(db, why)) {
        error = path + ": " + why;
        sqlite3_close(db);
        return nullptr;
    }
    auto store = std::unique_ptr<SqliteRecordStore>(new SqliteRecordStore(db));
    store->startWriting();
    return store;
}

// Writing has to stop first, since batches use these statements and the connection. The statements
// go before the close, which would fail while any were left; finalising a null one does nothing.
SqliteRecordStore::~SqliteRecordStore() {
    stopWriting();
    for (sqlite3_stmt* statement : inserts_)
        sqlite3_finalize(statement);
    sqlite3_finalize(begin_);
    sqlite3_finalize(commit_);
    sqlite3_close(db_);
}

// `sql` matters only while the slot is empty. A failed prepare leaves the slot null, so the next
// call tries again.
sqlite3_stmt* SqliteRecordStore::prepared(sqlite3_stmt*& kept, const std::string& sql) {
    if (!kept)
        sqlite3_prepare_v3(db_, sql.c_str(), int(sql.size()), SQLITE_PREPARE_PERSISTENT, &kept, nullptr);
    return kept;
}

bool SqliteRecordStore::run(sqlite3_stmt* statement) {
    const bool done = statement && sqlite3_step(statement) == SQLITE_DONE;
    // Resetting after success and failure alike makes the kept statement ready to be bound and run
    // again.
    if (statement)
        sqlite3_reset(statement);
    return done;
}

bool SqliteRecordStore::writeBatch(const std::vector<NewRecord>& batch) {
    std::lock_guard lock(mutex_);
    std::string error;
    if (batch.empty())
        return true;
    if (!run(prepared(begin_, "BEGIN IMMEDIATE"))) {
        std::cerr << "cannot store " << batch.size() << " records: " << sqlite3_errmsg(db_) << "\n";
        return false;
    }
    // Several rows to a statement: the table's AUTOINCREMENT counter is written once per statement,
    // not once per row. The statements stay prepared across batches.
    bool ok = true;
    // The bindings point into these strings without copying, so they must stay put until the
    // insert has run. Sizing the vector up front means it does not reallocate and move them.
    std::vector<std::string> fields(batch.size());
    for (std::size_t first = 0; ok && first < batch.size();) {
        // Each row count has its own kept statement. Were rowsPerInsert 16, a batch of 40 would go
        // as 16, 16 and 8, using inserts_[15] twice and then inserts_[7].
        const std::size_t rows = std::min(batch.size() - first, rowsPerInsert);
        std::string sql = "INSERT INTO records (tb, received, channel, fields) VALUES ";
        if (!inserts_[rows - 1]) {
            for (std::size_t row = 0; row < rows; ++row)
                sql += row ? ",(?,?,?,?)" : "(?,?,?,?)";
        }
        sqlite3_stmt* insert = prepared(inserts_[rows - 1], sql);
        ok = insert != nullptr;
        for (std::size_t row = 0; ok && row < rows; ++row) {
            const NewRecord& r = batch[first + row];
            // Each row takes four parameters: row 2 starts at 8 and fills parameters 9 to 12.
            const int at = int(row * 4);
            fields[first + row] = fieldsJson(r.fields);
            const std::string& json = fields[first + row];
            ok = sqlite3_bind_text(insert, at + 1, r.table.data(), int(r.table.size()), SQLITE_STATIC) ==
                     SQLITE_OK &&
                 sqlite3_bind_text(insert, at + 2, r.received.data(), int(r.received.size()),
                                   SQLITE_STATIC) == SQLITE_OK &&
                 sqlite3_bind_text(insert, at + 3, r.channel.data(), int(r.channel.size()), SQLITE_STATIC) ==
                     SQLITE_OK &&
                 sqlite3_bind_text(insert, at + 4, json.data(), int(json.size()), SQLITE_STATIC) == SQLITE_OK;
        }
        ok = ok && run(insert);
        // The statement outlives this call but the batch's text need not, so no pointer to it is
        // left bound.
        if (insert)
            sqlite3_clear_bindings(insert);
        first += rows;
    }
    // The message is read before the ROLLBACK below, which would replace it.
    if (!ok)
        error = sqlite3_errmsg(db_);
    if (ok && run(prepared(commit_, "COMMIT")))
        return true;
    if (ok)
        error = sqlite3_errmsg(db_);
    std::cerr << "cannot store " << batch.size() << " records: " << error << "\n";
    std::string ignored;
    // This also covers a failed COMMIT, which can leave the transaction open; the next BEGIN would
    // then be refused.
    exec(db_, "ROLLBACK", ignored);
    return false;
}

// Parameters are bound as text in order, the first to ?1, and each value comes back as text. Rows
// read before a failure stay in `rows`, so the result counts only when this returns true.
bool SqliteRecordStore::select(const std::string& sql, const std::vector<std::string>& params, Rows& rows,
                               std::string& error) const {
    std::lock_guard lock(mutex_);
    rows.clear();
    Statement query(db_, sql);
    if (!query.ok()) {
        error = sqlite3_errmsg(db_);
        return false;
    }
    for (size_t i = 0; i < params.size(); ++i)
        query.bind(int(i + 1), params[i]);
    int step;
    while ((step = query.step()) == SQLITE_ROW) {
        std::vector<std::string> row;
        for (int c = 0; c < query.columns(); ++c)
            row.push_back(query.text(c));
        rows.push_back(std::move(row));
    }
    if (step != SQLITE_DONE) {
        error = sqlite3_errmsg(db_);
        return false;
    }
    return true;
}

// json_extract raises an error on malformed JSON, which would fail the whole query; the CASE gives
// NULL for that row instead. The quotes around the name make a dot in it part of the key rather
// than a step deeper.
std::string SqliteRecordStore::fieldSql(std::string_view alias, std::string_view name) const {
    // A row whose fields are not JSON (a file written by hand) counts as having none.
    const std::string fields = std::string(alias) + ".fields";
    return "(CASE WHEN json_valid(" + fields + ") THEN json_extract(" + fields + ", '$.\"" +
           std::string(name) + "\"') END)";
}

// Gives an integer for text that is only digits, with an optional leading minus, and NULL for
// anything else: "042" gives 42, "-7" gives -7, while "", "12a" and "1234567890" give NULL. At
// most nine digits are taken, so the result fits in 32 bits.
std::string SqliteRecordStore::integerSql(const std::string& e) const {
    return "(CASE WHEN " + e + " GLOB '[0-9]*' AND " + e + " NOT GLOB '*[^0-9]*' AND length(" + e +
           ") <= 9 THEN CAST(" + e + " AS INTEGER) WHEN " + e + " GLOB '-[0-9]*' AND substr(" + e +
           ", 2) NOT GLOB '*[^0-9]*' AND length(" + e + ") <= 10 THEN CAST(" + e + " AS INTEGER) END)";
}

} // namespace sk::server
