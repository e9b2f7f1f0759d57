#include "engine/backends/sqlite/StoreSalvage.h"

#include "engine/backends/sqlite/SqlitePrefStore.h"
#include "engine/core/Log.h"

#include <sqlite3.h>

#include <fcntl.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <limits>
#include <map>
#include <sstream>

namespace sk {

namespace {

namespace fs = std::filesystem;

// One row as stored: its kind and its value, whatever they hold.
struct Row {
    std::string kind;
    sqlite3_value* value = nullptr;
};

class Rows {
  public:
    ~Rows() {
        for (auto& [key, row] : rows_)
            sqlite3_value_free(row.value);
    }
    // Reads the rows in key order from `db`; stops at the first that fails and says whether it got to
    // the end. Descending reads from the other end, so the rows past a damaged page are found too.
    bool read(sqlite3* db, bool descending) {
        sqlite3_stmt* statement = nullptr;
        const char* sql = descending ? "SELECT key, kind, value FROM prefs ORDER BY key DESC"
                                     : "SELECT key, kind, value FROM prefs ORDER BY key";
        if (sqlite3_prepare_v2(db, sql, -1, &statement, nullptr) != SQLITE_OK)
            return false;
        int rc;
        while ((rc = sqlite3_step(statement)) == SQLITE_ROW) {
            const auto* key = reinterpret_cast<const char*>(sqlite3_column_text(statement, 0));
            const auto* kind = reinterpret_cast<const char*>(sqlite3_column_text(statement, 1));
            if (!key)
                continue;
            std::string name(key, size_t(sqlite3_column_bytes(statement, 0)));
            if (descending && rows_.count(name))
                break; // the forward pass got this far
            Row row{kind ? kind : "", sqlite3_value_dup(sqlite3_column_value(statement, 2))};
            if (!row.value)
                continue;
            if (auto [at, added] = rows_.emplace(std::move(name), row); !added)
                sqlite3_value_free(row.value);
        }
        sqlite3_finalize(statement);
        return rc == SQLITE_DONE;
    }
    const std::map<std::string, Row>& all() const { return rows_; }

  private:
    std::map<std::string, Row> rows_;
};

std::string contents(const std::string& file) {
    std::ifstream in(file, std::ios::binary);
    std::ostringstream out;
    out << in.rdbuf();
    return out.str();
}

// A copy already kept of these very bytes, else "".
std::string keptCopyOf(const std::string& path) {
    std::error_code ec;
    const fs::path file(path);
    const std::string prefix = file.filename().string() + ".damaged";
    const auto size = fs::file_size(file, ec);
    if (ec)
        return "";
    std::string bytes;
    for (const auto& entry : fs::directory_iterator(file.parent_path(), ec)) {
        const std::string name = entry.path().filename().string();
        if (name.rfind(prefix, 0) != 0 || name.find("-wal") != std::string::npos ||
            fs::file_size(entry.path(), ec) != size || ec)
            continue;
        if (bytes.empty())
            bytes = contents(path);
        if (contents(entry.path().string()) == bytes)
            return entry.path().string();
    }
    return "";
}

// The damaged file (and its log, if one is left) under the first free name: a hard link where the file
// system has them, so the copy costs no room and is byte for byte the file.
std::string keepCopy(const std::string& path) {
    std::error_code ec;
    std::string copy = path + ".damaged";
    for (int n = 2; fs::exists(copy, ec) && n < 1000; ++n)
        copy = path + ".damaged." + std::to_string(n);
    if (fs::exists(copy, ec))
        return "";
    if (link(path.c_str(), copy.c_str()) != 0 && !fs::copy_file(path, copy, ec))
        return "";
    if (fs::file_size(path + "-wal", ec) > 0 && !ec)
        fs::copy_file(path + "-wal", copy + "-wal", ec);
    return copy;
}

bool exec(sqlite3* db, const char* sql) {
    return sqlite3_exec(db, sql, nullptr, nullptr, nullptr) == SQLITE_OK;
}

// A store holding `rows` at `file` (made anew), whole on disk when this returns true.
bool writeFresh(const std::string& file, const Rows& rows) {
    std::error_code ec;
    fs::remove(file, ec);
    fs::remove(file + "-journal", ec);
    sqlite3* db = nullptr;
    bool ok = sqlite3_open_v2(file.c_str(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr) ==
                  SQLITE_OK &&
              exec(db, "PRAGMA synchronous=FULL") && exec(db, SqlitePrefStore::createTableSql) &&
              exec(db, "BEGIN");
    sqlite3_stmt* insert = nullptr;
    ok = ok && sqlite3_prepare_v2(db,
                                  "INSERT OR REPLACE INTO prefs (key, kind, value) VALUES"
                                  " (?1, CASE WHEN ?2 IN ('int', 'string') THEN ?2 ELSE 'string' END, ?3)",
                                  -1, &insert, nullptr) == SQLITE_OK;
    for (const auto& [key, row] : rows.all()) {
        if (!ok)
            break;
        sqlite3_bind_text64(insert, 1, key.data(), key.size(), SQLITE_TRANSIENT, SQLITE_UTF8);
        sqlite3_bind_text64(insert, 2, row.kind.data(), row.kind.size(), SQLITE_TRANSIENT, SQLITE_UTF8);
        sqlite3_bind_value(insert, 3, row.value);
        const int rc = sqlite3_step(insert);
        // A row the table refuses (a null value) is one the store could never give back anyway.
        ok = rc == SQLITE_DONE || (rc & 0xff) == SQLITE_CONSTRAINT;
        sqlite3_reset(insert);
    }
    sqlite3_finalize(insert);
    ok = ok && exec(db, "COMMIT");
    ok = sqlite3_close(db) == SQLITE_OK && ok;
    if (!ok)
        fs::remove(file, ec);
    return ok;
}

void syncFolder(const std::string& path) {
    const int fd = ::open(fs::path(path).parent_path().c_str(), O_RDONLY | O_DIRECTORY);
    if (fd >= 0) {
        fsync(fd);
        close(fd);
    }
}

// The rows the game can read, in a store for this run.
void fill(MemoryPrefStore& store, const Rows& rows) {
    for (const auto& [key, row] : rows.all()) {
        const int type = sqlite3_value_type(row.value);
        if (row.kind == "int" && type == SQLITE_INTEGER) {
            const sqlite3_int64 n = sqlite3_value_int64(row.value);
            if (n >= std::numeric_limits<int32_t>::min() && n <= std::numeric_limits<int32_t>::max())
                store.setInt(key, int32_t(n));
        } else if (row.kind == "string" && type == SQLITE_TEXT) {
            const auto* text = reinterpret_cast<const char*>(sqlite3_value_text(row.value));
            store.setString(key, std::string(text ? text : "", size_t(sqlite3_value_bytes(row.value))));
        }
    }
}

} // namespace

StoreSalvage::Result StoreSalvage::run(const std::string& path, std::string_view damage) {
    Result result;
    Rows rows;
    {
        sqlite3* db = nullptr;
        if (sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READWRITE, nullptr) == SQLITE_OK)
            if (!rows.read(db, false))
                rows.read(db, true);
        sqlite3_close_v2(db);
    }
    result.restored = rows.all().size();
    fill(*result.readable, rows);

    const std::string what = "Store: unreadable data in " + path + " (" + std::string(damage) + ")";
    result.copy = keptCopyOf(path);
    const bool keptBefore = !result.copy.empty();
    if (!keptBefore)
        result.copy = keepCopy(path);
    if (result.copy.empty()) {
        Log::warn(what + "; no copy of the file could be made, so it is left as it is and " +
                  std::to_string(result.restored) + " readable keys are played on for this run only");
        return result;
    }
    const std::string fresh = path + ".salvage";
    std::error_code ec;
    if (!writeFresh(fresh, rows)) {
        Log::warn(what + "; the file is kept as " + result.copy +
                  ", but no fresh store could be written beside it");
        return result;
    }
    // The old log must not be read into the fresh file.
    fs::remove(path + "-wal", ec);
    fs::remove(path + "-shm", ec);
    fs::rename(fresh, path, ec);
    if (ec) {
        fs::remove(fresh, ec);
        Log::warn(what + "; the file is kept as " + result.copy + ", but it could not be replaced");
        return result;
    }
    syncFolder(path);
    result.replaced = true;
    Log::warn(what + "; " + std::to_string(result.restored) + " readable keys carried into a fresh store, " +
              (keptBefore ? "the damaged file already kept as " : "the damaged file kept as ") + result.copy);
    return result;
}

} // namespace sk
