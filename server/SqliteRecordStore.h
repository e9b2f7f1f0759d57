#pragma once
// The records in one SQLite file (WAL when serving), the embedded default: one connection shared by
// the writer thread and the readers.

#include "server/RecordStore.h"

#include <array>
#include <cstddef>
#include <mutex>

struct sqlite3;
struct sqlite3_stmt;

namespace sk::server {

class SqliteRecordStore : public RecordStore {
  public:
    // The schema version this program writes.
    static constexpr int schemaVersion = 2;

    static std::unique_ptr<RecordStore> open(const std::string& path, bool create, std::string& error);
    ~SqliteRecordStore() override;

    bool select(const std::string& sql, const std::vector<std::string>& params, Rows& rows,
                std::string& error) const override;
    std::string fieldSql(std::string_view alias, std::string_view name) const override;
    std::string integerSql(const std::string& expression) const override;

  protected:
    bool writeBatch(const std::vector<NewRecord>& batch) override;

  private:
    explicit SqliteRecordStore(sqlite3* db) : db_(db) {}
    // Brings the schema to schemaVersion in one transaction; today's records table keeps its rows.
    static bool migrate(sqlite3* db, std::string& error);
    // Opens without writing anything: not the file, not the journal mode, not a -wal or -shm beside it
    // on a mount it cannot write.
    static sqlite3* openReadOnly(const std::string& path, std::string& error);

    // The statement kept in `kept`, prepared on first use; null when it cannot be.
    sqlite3_stmt* prepared(sqlite3_stmt*& kept, const std::string& sql);
    // Steps a statement that returns no rows and resets it: true when it ran to the end.
    static bool run(sqlite3_stmt* statement);

    static constexpr std::size_t rowsPerInsert = 32;

    sqlite3* db_;
    mutable std::mutex mutex_;
    // The writer's statements, kept across batches (with the mutex held).
    sqlite3_stmt* begin_ = nullptr;
    sqlite3_stmt* commit_ = nullptr;
    // inserts_[n - 1] inserts n rows.
    std::array<sqlite3_stmt*, rowsPerInsert> inserts_{};
};

} // namespace sk::server
