#pragma once
// The lasting key-value store on this machine: one SQLite file, every write its own durable transaction.

#include "engine/services/PrefStore.h"

#include <memory>
#include <string>

struct sqlite3;
struct sqlite3_stmt;

namespace sk {

class SqlitePrefStore : public PrefStore {
  public:
    // Opens (creating when missing) the store file at `path`; its folder must exist. On failure: null,
    // `error` says why and one line is logged. The caller decides what to use instead.
    static std::unique_ptr<SqlitePrefStore> open(const std::string& path, std::string& error);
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

    const std::string& path() const { return path_; }

  private:
    // What one key holds, read in one statement.
    struct Entry {
        enum class Kind { Missing, Int, String } kind = Kind::Missing;
        int32_t number = 0;
        std::string text;
    };

    SqlitePrefStore(sqlite3* db, std::string path);
    bool prepare(std::string& error);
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
};

} // namespace sk
