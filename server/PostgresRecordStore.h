#pragma once
// The records in a PostgreSQL database through libpq, for any number of server instances at once: the
// writer thread and the readers each have their own connection, and both come back after an outage.

#include "server/PostgresConnection.h"
#include "server/RecordStore.h"

#include <mutex>

namespace sk::server {

class PostgresRecordStore : public RecordStore {
  public:
    // The schema version this program writes (deploy/schema.sql makes the same).
    static constexpr int schemaVersion = 2;

    static std::unique_ptr<RecordStore> open(const std::string& location, bool create, std::string& error);
    ~PostgresRecordStore() override;

    bool select(const std::string& sql, const std::vector<std::string>& params, Rows& rows,
                std::string& error) const override;
    std::string fieldSql(std::string_view alias, std::string_view name) const override;
    std::string integerSql(const std::string& expression) const override;

  protected:
    bool writeBatch(const std::vector<NewRecord>& batch) override;

  private:
    PostgresRecordStore(const std::string& location, bool create);
    // Brings the schema to schemaVersion; instances starting together wait for each other.
    bool migrate(std::string& error);

    std::shared_ptr<std::atomic<bool>> outage_;
    PostgresConnection writer_;
    mutable PostgresConnection reader_;
    mutable std::mutex readerMutex_;
    // The writer's connection the batch's statement is prepared on; null before the first batch.
    pg_conn* preparedOn_ = nullptr;
};

} // namespace sk::server
