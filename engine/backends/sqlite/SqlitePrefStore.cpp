#include "engine/backends/sqlite/SqlitePrefStore.h"

#include "engine/core/Log.h"

#include <sqlite3.h>

#include <algorithm>
#include <limits>

namespace sk {

namespace {

constexpr const char* createTable = "CREATE TABLE IF NOT EXISTS prefs ("
                                    " key TEXT PRIMARY KEY NOT NULL,"
                                    " kind TEXT NOT NULL CHECK (kind IN ('int', 'string')),"
                                    " value NOT NULL"
                                    ") WITHOUT ROWID";

// Binds text by its length, so keys and values may hold any byte, quotes and NULs included. An empty
// view may have no data pointer, which SQLite would take for NULL.
int bindText(sqlite3_stmt* statement, int index, std::string_view text) {
    return sqlite3_bind_text64(statement, index, text.empty() ? "" : text.data(), text.size(),
                               SQLITE_TRANSIENT, SQLITE_UTF8);
}

// Returns the statement to a clean state for its next use, whatever happened in this one.
struct StatementReset {
    sqlite3_stmt* statement;
    ~StatementReset() {
        sqlite3_reset(statement);
        sqlite3_clear_bindings(statement);
    }
};

// One statement without results (a pragma's answer is taken as `answer` when asked for).
bool execute(sqlite3* db, const char* sql, std::string& error, std::string* answer = nullptr) {
    sqlite3_stmt* statement = nullptr;
    if (sqlite3_prepare_v2(db, sql, -1, &statement, nullptr) != SQLITE_OK) {
        error = sqlite3_errmsg(db);
        return false;
    }
    int rc;
    while ((rc = sqlite3_step(statement)) == SQLITE_ROW)
        if (answer && sqlite3_column_type(statement, 0) == SQLITE_TEXT)
            *answer = reinterpret_cast<const char*>(sqlite3_column_text(statement, 0));
    const bool ok = rc == SQLITE_DONE;
    if (!ok)
        error = sqlite3_errmsg(db);
    sqlite3_finalize(statement);
    return ok;
}

} // namespace

SqlitePrefStore::SqlitePrefStore(sqlite3* db, std::string path) : db_(db), path_(std::move(path)) {}

SqlitePrefStore::~SqlitePrefStore() {
    for (sqlite3_stmt* statement : {select_, upsertText_, upsertInt_, delete_, deleteAll_, keys_})
        sqlite3_finalize(statement);
    sqlite3_close_v2(db_);
}

std::unique_ptr<SqlitePrefStore> SqlitePrefStore::open(const std::string& path, std::string& error) {
    error.clear();
    sqlite3* db = nullptr;
    const int rc = sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
    if (rc != SQLITE_OK) {
        error = db ? sqlite3_errmsg(db) : sqlite3_errstr(rc);
        sqlite3_close_v2(db);
        Log::write("Store: cannot open " + path + ": " + error);
        return nullptr;
    }
    std::unique_ptr<SqlitePrefStore> store(new SqlitePrefStore(db, path));
    if (!store->prepare(error)) {
        Log::write("Store: cannot open " + path + ": " + error);
        return nullptr;
    }
    return store;
}

bool SqlitePrefStore::prepare(std::string& error) {
    sqlite3_extended_result_codes(db_, 1);
    // Another program (the prefs tool) may be reading for a moment; wait for it rather than fail a write.
    sqlite3_busy_timeout(db_, 2000);
    if (sqlite3_db_readonly(db_, "main") == 1) {
        error = "the file is read-only";
        return false;
    }
    // The first statement that reads the file: a file that is not a store fails here, untouched.
    std::string mode;
    if (!execute(db_, "PRAGMA journal_mode=WAL", error, &mode))
        return false;
    if (mode != "wal")
        Log::write("Store: write-ahead journal not available for " + path_ + ", using " + mode);
    // Every write that returned must outlive a crash of the process and of the machine; writes are
    // few (a handful per level), so the cost of syncing each one does not matter.
    if (!execute(db_, "PRAGMA synchronous=FULL", error) || !execute(db_, createTable, error))
        return false;
    const std::pair<sqlite3_stmt**, const char*> statements[] = {
        {&select_, "SELECT kind, value FROM prefs WHERE key = ?1"},
        {&upsertText_, "INSERT INTO prefs (key, kind, value) VALUES (?1, 'string', ?2)"
                       " ON CONFLICT (key) DO UPDATE SET kind = excluded.kind, value = excluded.value"},
        {&upsertInt_, "INSERT INTO prefs (key, kind, value) VALUES (?1, 'int', ?2)"
                      " ON CONFLICT (key) DO UPDATE SET kind = excluded.kind, value = excluded.value"},
        {&delete_, "DELETE FROM prefs WHERE key = ?1"},
        {&deleteAll_, "DELETE FROM prefs"},
        {&keys_, "SELECT key FROM prefs ORDER BY key"},
    };
    for (const auto& [slot, sql] : statements) {
        if (sqlite3_prepare_v3(db_, sql, -1, SQLITE_PREPARE_PERSISTENT, slot, nullptr) != SQLITE_OK) {
            error = sqlite3_errmsg(db_);
            return false;
        }
    }
    return true;
}

void SqlitePrefStore::logFailure(std::string_view what) const {
    Log::write("Store: could not " + std::string(what) + " in " + path_ + ": " + sqlite3_errmsg(db_));
}

namespace {
std::string quoted(std::string_view what, std::string_view key) {
    return std::string(what) + " \"" + std::string(key) + "\"";
}
} // namespace

SqlitePrefStore::Entry SqlitePrefStore::read(std::string_view key) const {
    Entry entry;
    StatementReset reset{select_};
    if (bindText(select_, 1, key) != SQLITE_OK) {
        logFailure(quoted("read", key));
        return entry;
    }
    const int rc = sqlite3_step(select_);
    if (rc == SQLITE_DONE)
        return entry;
    if (rc != SQLITE_ROW) {
        logFailure(quoted("read", key));
        return entry;
    }
    const auto* kind = reinterpret_cast<const char*>(sqlite3_column_text(select_, 0));
    const std::string_view kindText = kind ? kind : "";
    const int type = sqlite3_column_type(select_, 1);
    if (kindText == "int" && type == SQLITE_INTEGER) {
        const sqlite3_int64 value = sqlite3_column_int64(select_, 1);
        if (value >= std::numeric_limits<int32_t>::min() && value <= std::numeric_limits<int32_t>::max()) {
            entry.kind = Entry::Kind::Int;
            entry.number = int32_t(value);
        }
    } else if (kindText == "string" && type == SQLITE_TEXT) {
        const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(select_, 1));
        const int size = sqlite3_column_bytes(select_, 1);
        entry.kind = Entry::Kind::String;
        entry.text.assign(text ? text : "", text ? size_t(size) : 0);
    }
    return entry;
}

template <class Bind>
bool SqlitePrefStore::write(sqlite3_stmt* statement, std::string_view key, std::string_view what,
                            Bind bindRest) {
    StatementReset reset{statement};
    // One statement outside any explicit transaction: SQLite commits it on its own, so each write is
    // whole or absent after a crash.
    if (bindText(statement, 1, key) != SQLITE_OK || bindRest(statement) != SQLITE_OK ||
        sqlite3_step(statement) != SQLITE_DONE) {
        logFailure(quoted(what, key));
        return false;
    }
    return true;
}

std::string SqlitePrefStore::getString(std::string_view key, std::string_view defaultValue) const {
    Entry entry = read(key);
    return entry.kind == Entry::Kind::String ? std::move(entry.text) : std::string(defaultValue);
}

int32_t SqlitePrefStore::getInt(std::string_view key, int32_t defaultValue) const {
    const Entry entry = read(key);
    return entry.kind == Entry::Kind::Int ? entry.number : defaultValue;
}

bool SqlitePrefStore::setString(std::string_view key, std::string_view value) {
    return write(upsertText_, key, "write",
                 [value](sqlite3_stmt* statement) { return bindText(statement, 2, value); });
}

bool SqlitePrefStore::setInt(std::string_view key, int32_t value) {
    return write(upsertInt_, key, "write",
                 [value](sqlite3_stmt* statement) { return sqlite3_bind_int(statement, 2, value); });
}

bool SqlitePrefStore::hasKey(std::string_view key) const {
    return read(key).kind != Entry::Kind::Missing;
}

bool SqlitePrefStore::deleteKey(std::string_view key) {
    return write(delete_, key, "delete", [](sqlite3_stmt*) { return SQLITE_OK; });
}

bool SqlitePrefStore::deleteAll() {
    StatementReset reset{deleteAll_};
    if (sqlite3_step(deleteAll_) != SQLITE_DONE) {
        logFailure("delete every key");
        return false;
    }
    return true;
}

std::vector<std::string> SqlitePrefStore::keys() const {
    std::vector<std::string> out;
    StatementReset reset{keys_};
    int rc;
    while ((rc = sqlite3_step(keys_)) == SQLITE_ROW) {
        const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(keys_, 0));
        out.emplace_back(text ? text : "", text ? size_t(sqlite3_column_bytes(keys_, 0)) : 0);
    }
    if (rc != SQLITE_DONE)
        logFailure("list the keys");
    // The store's order is byte order already; sorting here keeps the promise whatever the collation.
    std::sort(out.begin(), out.end());
    return out;
}

bool SqlitePrefStore::isInt(std::string_view key) const {
    return read(key).kind == Entry::Kind::Int;
}

} // namespace sk
