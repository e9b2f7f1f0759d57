#pragma once
// The lasting key-value store on this machine: one SQLite file, every write its own durable transaction.

#include "engine/services/PrefStore.h"
#include "engine/services/StoreCondition.h"

#include <memory>
#include <string>

struct sqlite3;
struct sqlite3_stmt;

namespace sk {

class SqlitePrefStore : public PrefStore {
  public:
    // Opens (creating when missing) the store file at `path`; its folder must exist. On failure: null,
    // `error` says why (and `resultCode`, when given, SQLite's code) and one line is logged. The caller
    // decides what to use instead.
    static std::unique_ptr<SqlitePrefStore> open(const std::string& path, std::string& error,
                                                 int* resultCode = nullptr);
    // True for a result code that says the file itself cannot be read (a damaged page, not a store), not
    // that the store is busy, full or cannot be written.
    static bool isDamagedFile(int resultCode);
    // The store's one table.
    static constexpr const char* createTableSql = "CREATE TABLE IF NOT EXISTS prefs ("
                                                  " key TEXT PRIMARY KEY NOT NULL,"
                                                  " kind TEXT NOT NULL CHECK (kind IN ('int', 'string')),"
                                                  " value NOT NULL"
                                                  ") WITHOUT ROWID";
    // Opens an existing store file for looking only: nothing is created, converted or written, not even
    // the journal files beside it (a write-ahead log left by a running or killed game is read as it
    // is). Every write then fails. Null, with `error` saying why, when the file is not a store.
    static std::unique_ptr<SqlitePrefStore> openReadOnly(const std::string& path, std::string& error);
    ~SqlitePrefStore() override;
    SqlitePrefStore(const SqlitePrefStore&) = delete;
    SqlitePrefStore& operator=(const SqlitePrefStore&) = delete;

    std::string getString(std::string_view key, std::string_view defaultValue = "") const override;
    int32_t getInt(std::string_view key, int32_t defaultValue = 0) const override;
    bool setString(std::string_view key, std::string_view value) override;
    bool setInt(std::string_view key, int32_t value) override;
    bool hasKey(std::string_view key) const override;
    bool deleteKey(std::string_view key) override;
    bool deleteAll() override;
    std::vector<std::string> keys() const override;
    bool isInt(std::string_view key) const override;
    ReadStatus status(std::string_view key, std::string* why = nullptr) const override;
    // Copies the row as stored, kind and value, whatever they hold.
    bool copyKey(std::string_view from, std::string_view to) override;
    void checkpoint() override;

    // Every key, as keys(); `why` is set when the list stops early at data that cannot be read.
    std::vector<std::string> keys(std::string& why) const;
    const std::string& path() const { return path_; }
    // Reads every row once: false, with `why`, when one cannot be read (a damaged page).
    bool readsEveryRow(std::string& why) const;
    // Writes the file's header back as it is: false, with `why`, when the store cannot be written (a
    // read-only folder, a full disk, a file-size limit). Nothing stored changes.
    bool canWrite(std::string& why);
    // A write that fails from now on marks `condition`, so the player is told.
    void reportWriteFailuresTo(std::shared_ptr<StoreCondition> condition) {
        condition_ = std::move(condition);
    }
    // Keeps `guard` (the data folder's lock) alive as long as the store is open.
    void holdWhileOpen(std::shared_ptr<const void> guard) { guard_ = std::move(guard); }

  private:
    // What one key holds, read in one statement.
    struct Entry {
        enum class Kind { Missing, Int, String, Unreadable } kind = Kind::Missing;
        int32_t number = 0;
        std::string text;
        std::string why;
    };

    SqlitePrefStore(sqlite3* db, std::string path, bool readOnly);
    bool prepare(std::string& error);
    bool prepareStatements(bool withWrites, std::string& error);
    // After a read that found data it cannot read at all: once per store, a page-by-page copy of the
    // whole file next to it, so what the game then writes over it is not all that is left.
    void keepDamagedCopy(int resultCode) const;
    Entry read(std::string_view key) const;
    // Runs a prepared write with `key` bound to parameter 1; `bindRest` binds the others.
    template <class Bind>
    bool write(sqlite3_stmt* statement, std::string_view key, std::string_view what, Bind bindRest);
    void logFailure(std::string_view what) const;

    sqlite3* db_ = nullptr;
    std::string path_;
    sqlite3_stmt* select_ = nullptr;
    sqlite3_stmt* upsertText_ = nullptr;
    sqlite3_stmt* upsertInt_ = nullptr;
    sqlite3_stmt* delete_ = nullptr;
    sqlite3_stmt* deleteAll_ = nullptr;
    sqlite3_stmt* keys_ = nullptr;
    sqlite3_stmt* copy_ = nullptr;
    bool readOnly_ = false;
    mutable bool copiedDamage_ = false;
    std::shared_ptr<const void> guard_;
    std::shared_ptr<StoreCondition> condition_;
};

} // namespace sk
