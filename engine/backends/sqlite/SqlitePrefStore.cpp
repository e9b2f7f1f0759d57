#include "engine/backends/sqlite/SqlitePrefStore.h"

#include "engine/core/Log.h"

#include <sqlite3.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <limits>

namespace sk {

namespace {

constexpr const char* createTable = SqlitePrefStore::createTableSql;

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

// A file name as an SQLite URI path: every byte but the plainest escaped, so `?`, `#` and `%` in a
// folder name stay part of the name.
std::string uriPath(const std::string& path) {
    static constexpr char hex[] = "0123456789ABCDEF";
    std::string out;
    for (const char c : path) {
        const auto byte = static_cast<unsigned char>(c);
        if ((byte >= 'a' && byte <= 'z') || (byte >= 'A' && byte <= 'Z') || (byte >= '0' && byte <= '9') ||
            c == '/' || c == '.' || c == '-' || c == '_') {
            out += c;
        } else {
            out += '%';
            out += hex[byte >> 4];
            out += hex[byte & 0xf];
        }
    }
    return out;
}

// A result that says the file itself cannot be read, not that the store is busy or full.
bool isDamage(int resultCode) {
    const int primary = resultCode & 0xff;
    return primary == SQLITE_CORRUPT || primary == SQLITE_NOTADB || primary == SQLITE_IOERR;
}

} // namespace

bool SqlitePrefStore::isDamagedFile(int resultCode) {
    const int primary = resultCode & 0xff;
    return primary == SQLITE_CORRUPT || primary == SQLITE_NOTADB;
}

SqlitePrefStore::SqlitePrefStore(sqlite3* db, std::string path, bool readOnly)
    : db_(db), path_(std::move(path)), readOnly_(readOnly) {}

SqlitePrefStore::~SqlitePrefStore() {
    for (sqlite3_stmt* statement : {select_, upsertText_, upsertInt_, delete_, deleteAll_, keys_, copy_})
        sqlite3_finalize(statement);
    sqlite3_close_v2(db_);
}

std::unique_ptr<SqlitePrefStore> SqlitePrefStore::open(const std::string& path, std::string& error,
                                                       int* resultCode) {
    error.clear();
    if (resultCode)
        *resultCode = SQLITE_OK;
    sqlite3* db = nullptr;
    const int rc = sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
    if (rc != SQLITE_OK) {
        error = db ? sqlite3_errmsg(db) : sqlite3_errstr(rc);
        if (resultCode)
            *resultCode = db ? sqlite3_extended_errcode(db) : rc;
        sqlite3_close_v2(db);
        Log::warn("Store: cannot open " + path + ": " + error);
        return nullptr;
    }
    std::unique_ptr<SqlitePrefStore> store(new SqlitePrefStore(db, path, false));
    if (!store->prepare(error)) {
        if (resultCode)
            *resultCode = sqlite3_extended_errcode(db);
        Log::warn("Store: cannot open " + path + ": " + error);
        return nullptr;
    }
    return store;
}

std::unique_ptr<SqlitePrefStore> SqlitePrefStore::openReadOnly(const std::string& path, std::string& error) {
    namespace fs = std::filesystem;
    error.clear();
    std::error_code ec;
    if (!fs::is_regular_file(path, ec)) {
        error = "no store file";
        return nullptr;
    }
    // A read-only connection would still make the log and its index for a store in write-ahead mode.
    // With a log on disk its index is only read (a killed game's log is read into memory); without one
    // the main file is all there is, so it is read as a file nobody changes.
    char header[20] = {};
    std::ifstream(path, std::ios::binary).read(header, sizeof header);
    const bool walMode = header[18] == 2;
    const bool hasLog = fs::file_size(path + "-wal", ec) > 0 && !ec;
    std::string uri = "file:" + uriPath(path) + "?mode=ro";
    if (hasLog)
        uri += "&readonly_shm=1";
    else if (walMode)
        uri += "&immutable=1";
    sqlite3* db = nullptr;
    const int rc = sqlite3_open_v2(uri.c_str(), &db, SQLITE_OPEN_READONLY | SQLITE_OPEN_URI, nullptr);
    if (rc != SQLITE_OK) {
        error = db ? sqlite3_errmsg(db) : sqlite3_errstr(rc);
        if (hasLog && !fs::exists(path + "-shm", ec))
            error += " (its write-ahead log has no index beside it; the game rebuilds it when it starts)";
        sqlite3_close_v2(db);
        return nullptr;
    }
    std::unique_ptr<SqlitePrefStore> store(new SqlitePrefStore(db, path, true));
    sqlite3_extended_result_codes(db, 1);
    sqlite3_busy_timeout(db, 2000);
    if (!store->prepareStatements(false, error))
        return nullptr;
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
        Log::warn("Store: write-ahead journal not available for " + path_ + ", using " + mode);
    // A write that returned outlives a killed process (it is in the log, which the next open reads);
    // a power cut may lose the writes since the log's last sync (at a checkpoint), never the file's
    // consistency. Snapshots are written during play, where a disk sync each time would cost frames.
    // The log is copied back into the file (about 3 ms) here at launch, at every change of level
    // (`checkpoint`, behind the loading screen) and when the store closes (SQLite does that on closing
    // the last connection), not inside the writes of play. A level writes a few hundred snapshots at
    // most, so the log stays a few megabytes; should one level write far more, SQLite copies it back
    // by itself at 2000 pages (8 MB) as a backstop. Without the log (a file system that refuses it),
    // every write keeps waiting for its sync.
    const char* sync = mode == "wal" ? "PRAGMA synchronous=NORMAL" : "PRAGMA synchronous=FULL";
    if (!execute(db_, sync, error) || !execute(db_, "PRAGMA wal_autocheckpoint=2000", error) ||
        !execute(db_, createTable, error))
        return false;
    if (mode == "wal") {
        std::string ignored; // a reader holding the log back only shortens this one; never an error
        execute(db_, "PRAGMA wal_checkpoint(PASSIVE)", ignored);
    }
    return prepareStatements(true, error);
}

bool SqlitePrefStore::prepareStatements(bool withWrites, std::string& error) {
    const std::pair<sqlite3_stmt**, const char*> reads[] = {
        {&select_, "SELECT kind, value FROM prefs WHERE key = ?1"},
        {&keys_, "SELECT key FROM prefs ORDER BY key"},
    };
    const std::pair<sqlite3_stmt**, const char*> writes[] = {
        {&upsertText_, "INSERT INTO prefs (key, kind, value) VALUES (?1, 'string', ?2)"
                       " ON CONFLICT (key) DO UPDATE SET kind = excluded.kind, value = excluded.value"},
        {&upsertInt_, "INSERT INTO prefs (key, kind, value) VALUES (?1, 'int', ?2)"
                      " ON CONFLICT (key) DO UPDATE SET kind = excluded.kind, value = excluded.value"},
        {&delete_, "DELETE FROM prefs WHERE key = ?1"},
        {&deleteAll_, "DELETE FROM prefs"},
        // A kind the table refuses (written by something else) is copied as a string; the value stays.
        {&copy_, "INSERT INTO prefs (key, kind, value)"
                 " SELECT ?2, CASE WHEN kind IN ('int', 'string') THEN kind ELSE 'string' END, value"
                 " FROM prefs WHERE key = ?1"
                 " ON CONFLICT (key) DO UPDATE SET kind = excluded.kind, value = excluded.value"},
    };
    auto prepareAll = [this, &error](const auto& list) {
        for (const auto& [slot, sql] : list) {
            if (sqlite3_prepare_v3(db_, sql, -1, SQLITE_PREPARE_PERSISTENT, slot, nullptr) != SQLITE_OK) {
                error = sqlite3_errmsg(db_);
                if (error.rfind("no such table", 0) == 0)
                    error = "not a store (it has no table of settings)";
                return false;
            }
        }
        return true;
    };
    return prepareAll(reads) && (!withWrites || prepareAll(writes));
}

void SqlitePrefStore::keepDamagedCopy(int resultCode) const {
    if (copiedDamage_ || readOnly_ || !isDamage(resultCode))
        return;
    copiedDamage_ = true;
    namespace fs = std::filesystem;
    // An earlier copy is evidence of an earlier damage: never overwrite one.
    std::string copy = path_ + ".damaged";
    std::error_code ec;
    for (int n = 2; fs::exists(copy, ec) && n < 1000; ++n)
        copy = path_ + ".damaged." + std::to_string(n);
    sqlite3* target = nullptr;
    bool done = false;
    if (sqlite3_open_v2(copy.c_str(), &target, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr) ==
        SQLITE_OK) {
        // The backup copies pages as they are, the unreadable ones included.
        if (sqlite3_backup* backup = sqlite3_backup_init(target, "main", db_, "main")) {
            done = sqlite3_backup_step(backup, -1) == SQLITE_DONE;
            done = sqlite3_backup_finish(backup) == SQLITE_OK && done;
        }
    }
    sqlite3_close_v2(target);
    if (done)
        Log::warn("Store: unreadable data in " + path_ + " (" + sqlite3_errstr(resultCode) +
                  "); a copy of the file is kept as " + copy);
    else
        Log::warn("Store: unreadable data in " + path_ + " (" + sqlite3_errstr(resultCode) +
                  "); no copy of the file could be made");
}

void SqlitePrefStore::logFailure(std::string_view what) const {
    // A store opened for looking answers to a tool, which reports what it could not read itself.
    if (readOnly_)
        return;
    Log::warn("Store: could not " + std::string(what) + " in " + path_ + ": " + sqlite3_errmsg(db_));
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
        entry.kind = Entry::Kind::Unreadable;
        entry.why = sqlite3_errmsg(db_);
        return entry;
    }
    const int rc = sqlite3_step(select_);
    if (rc == SQLITE_DONE)
        return entry;
    if (rc != SQLITE_ROW) {
        // Not knowing is not absence: the key may well be there, on a page that cannot be read.
        entry.kind = Entry::Kind::Unreadable;
        entry.why = sqlite3_errmsg(db_);
        logFailure(quoted("read", key));
        keepDamagedCopy(sqlite3_extended_errcode(db_));
        return entry;
    }
    const auto* kind = reinterpret_cast<const char*>(sqlite3_column_text(select_, 0));
    const std::string_view kindText = kind ? kind : "";
    const int type = sqlite3_column_type(select_, 1);
    entry.kind = Entry::Kind::Unreadable;
    if (kindText == "int" && type == SQLITE_INTEGER) {
        const sqlite3_int64 value = sqlite3_column_int64(select_, 1);
        if (value >= std::numeric_limits<int32_t>::min() && value <= std::numeric_limits<int32_t>::max()) {
            entry.kind = Entry::Kind::Int;
            entry.number = int32_t(value);
        } else {
            entry.why = "an integer beyond 32 bits";
        }
    } else if (kindText == "string" && type == SQLITE_TEXT) {
        const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(select_, 1));
        const int size = sqlite3_column_bytes(select_, 1);
        entry.kind = Entry::Kind::String;
        entry.text.assign(text ? text : "", text ? size_t(size) : 0);
    } else {
        static constexpr const char* types[] = {"", "an integer", "a number", "a text", "a blob", "nothing"};
        entry.why = "a row of kind \"" + std::string(kindText.substr(0, 16)) + "\" holding " +
                    (type >= 1 && type <= 5 ? types[type] : "something else");
    }
    return entry;
}

template <class Bind>
bool SqlitePrefStore::write(sqlite3_stmt* statement, std::string_view key, std::string_view what,
                            Bind bindRest) {
    if (!statement) {
        Log::warn("Store: could not " + quoted(what, key) + " in " + path_ + ": it is open for reading only");
        return false;
    }
    StatementReset reset{statement};
    // One statement outside any explicit transaction: SQLite commits it on its own, so each write is
    // whole or absent after a crash.
    if (bindText(statement, 1, key) != SQLITE_OK || bindRest(statement) != SQLITE_OK ||
        sqlite3_step(statement) != SQLITE_DONE) {
        logFailure(quoted(what, key));
        if (condition_)
            condition_->markWriteFailed();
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

PrefStore::ReadStatus SqlitePrefStore::status(std::string_view key, std::string* why) const {
    Entry entry = read(key);
    switch (entry.kind) {
    case Entry::Kind::Missing:
        return ReadStatus::Missing;
    case Entry::Kind::Int:
        return ReadStatus::Int;
    case Entry::Kind::String:
        return ReadStatus::String;
    case Entry::Kind::Unreadable:
        break;
    }
    if (why)
        *why = std::move(entry.why);
    return ReadStatus::Unreadable;
}

bool SqlitePrefStore::copyKey(std::string_view from, std::string_view to) {
    if (!write(copy_, from, "copy", [to](sqlite3_stmt* statement) { return bindText(statement, 2, to); }))
        return false;
    return sqlite3_changes(db_) == 1;
}

bool SqlitePrefStore::deleteKey(std::string_view key) {
    return write(delete_, key, "delete", [](sqlite3_stmt*) { return SQLITE_OK; });
}

bool SqlitePrefStore::deleteAll() {
    if (!deleteAll_) {
        Log::warn("Store: could not delete every key in " + path_ + ": it is open for reading only");
        return false;
    }
    StatementReset reset{deleteAll_};
    if (sqlite3_step(deleteAll_) != SQLITE_DONE) {
        logFailure("delete every key");
        if (condition_)
            condition_->markWriteFailed();
        return false;
    }
    return true;
}

std::vector<std::string> SqlitePrefStore::keys() const {
    std::string why;
    return keys(why);
}

std::vector<std::string> SqlitePrefStore::keys(std::string& why) const {
    why.clear();
    std::vector<std::string> out;
    StatementReset reset{keys_};
    int rc;
    while ((rc = sqlite3_step(keys_)) == SQLITE_ROW) {
        const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(keys_, 0));
        out.emplace_back(text ? text : "", text ? size_t(sqlite3_column_bytes(keys_, 0)) : 0);
    }
    if (rc != SQLITE_DONE) {
        why = sqlite3_errmsg(db_);
        logFailure("list the keys");
        keepDamagedCopy(sqlite3_extended_errcode(db_));
    }
    // The store's order is byte order already; sorting here keeps the promise whatever the collation.
    std::sort(out.begin(), out.end());
    return out;
}

bool SqlitePrefStore::isInt(std::string_view key) const {
    return read(key).kind == Entry::Kind::Int;
}

bool SqlitePrefStore::readsEveryRow(std::string& why) const {
    why.clear();
    sqlite3_stmt* statement = nullptr;
    if (sqlite3_prepare_v2(db_, "SELECT key, kind, length(value) FROM prefs", -1, &statement, nullptr) !=
        SQLITE_OK) {
        why = sqlite3_errmsg(db_);
        return false;
    }
    int rc;
    while ((rc = sqlite3_step(statement)) == SQLITE_ROW) {
    }
    if (rc != SQLITE_DONE)
        why = sqlite3_errmsg(db_);
    sqlite3_finalize(statement);
    return rc == SQLITE_DONE;
}

bool SqlitePrefStore::canWrite(std::string& why) {
    why.clear();
    if (readOnly_) {
        why = "it is open for reading only";
        return false;
    }
    // The header's user version, written back unchanged: a real write of one page, nothing changed.
    std::string version;
    sqlite3_stmt* statement = nullptr;
    if (sqlite3_prepare_v2(db_, "PRAGMA user_version", -1, &statement, nullptr) == SQLITE_OK &&
        sqlite3_step(statement) == SQLITE_ROW)
        version = std::to_string(sqlite3_column_int(statement, 0));
    sqlite3_finalize(statement);
    if (version.empty()) {
        why = sqlite3_errmsg(db_);
        return false;
    }
    return execute(db_, ("PRAGMA user_version=" + version).c_str(), why);
}

void SqlitePrefStore::checkpoint() {
    if (!db_ || readOnly_)
        return;
    // TRUNCATE also empties the log file; a reader holding it back only makes this one shorter.
    std::string ignored;
    execute(db_, "PRAGMA wal_checkpoint(TRUNCATE)", ignored);
}

} // namespace sk
