#pragma once
// The server's records behind one interface: one row per posted record with its table, time, path and
// fields, kept by an embedded SQLite file or a PostgreSQL database. Posts are written in batches by a
// writer thread, and each is acknowledged only once the batch holding it has committed.

#include <cstdint>
#include <functional>
#include <memory>
#include <ostream>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace sk::server {

class RecordBatcher;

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

// A checked record on its way into the store.
struct NewRecord {
    std::string table;
    std::string channel;
    std::vector<std::pair<std::string, std::string>> fields;
    // UTC, "YYYY-MM-DD HH:MM:SS".
    std::string received;
};

class RecordStore {
  public:
    using Rows = std::vector<std::vector<std::string>>;
    // Called once per appended record from the writer thread: true when its batch committed.
    using Done = std::function<void(bool stored)>;

    // `location` is "postgresql://..." (or "postgres://..."), "sqlite:PATH" or a plain SQLite path.
    // With `create` the store is for serving: the schema is made or migrated and posts are taken.
    // Without it the store only reads: nothing is created or changed, and appends are refused.
    // Null with `error` set when it cannot open.
    static std::unique_ptr<RecordStore> open(const std::string& location, bool create, std::string& error);
    // The location as it may be shown: a password in a database address is left out.
    static std::string shown(const std::string& location);
    static bool isPostgres(std::string_view location);

    virtual ~RecordStore();
    RecordStore(const RecordStore&) = delete;
    RecordStore& operator=(const RecordStore&) = delete;

    // Queues the record for the next batch; `done` follows once that batch has committed or failed.
    // A read-only store answers false at once. Safe from any thread.
    void append(NewRecord record, Done done);
    // append, waiting for its answer: for callers that need one record stored before they go on.
    bool add(std::string_view table, std::string_view channel,
             const std::vector<std::pair<std::string, std::string>>& fields, std::string_view receivedUtc,
             std::string& error);

    std::vector<DayCount> countsPerTableAndDay() const;
    // The newest `limit` records, newest first.
    std::vector<StoredRow> last(int limit) const;
    // The report: counts per table and day, then the last `limit` records, every stored text escaped
    // so it cannot steer the terminal. False, with `error` set, when the database cannot be read.
    bool report(std::ostream& out, int limit, std::string& error) const;
    void printReport(std::ostream& out, int limit) const;

    // A query of this program's own SQL text (never with values spliced in: those go in `params`, as
    // ?1, ?2 ...), its values as text (NULL as ""). False, with `error` set, when it failed.
    virtual bool select(const std::string& sql, const std::vector<std::string>& params, Rows& rows,
                        std::string& error) const = 0;
    // SQL of this backend for the text of field `name` of the records row `alias`, NULL when absent.
    virtual std::string fieldSql(std::string_view alias, std::string_view name) const = 0;
    // SQL of this backend for `expression` as an integer, NULL when it is not one.
    virtual std::string integerSql(const std::string& expression) const = 0;

    // Now in UTC, in the stored form.
    static std::string nowUtc();
    // The fields as the stored JSON object, in the order sent.
    static std::string fieldsJson(const std::vector<std::pair<std::string, std::string>>& fields);

  protected:
    RecordStore();
    // `text` as a JSON string (quoted, escaped as the JSON library escapes valid UTF-8) onto `out`.
    static void appendJsonString(std::string& out, std::string_view text);
    // Writes the batch in one transaction. Called from the writer thread only.
    virtual bool writeBatch(const std::vector<NewRecord>& batch) = 0;
    // Starts the writer thread; a serving backend calls it once its schema is in place.
    void startWriting();
    // Writes what is queued and ends the writer thread; each backend's destructor calls it first.
    void stopWriting();

  private:
    std::unique_ptr<RecordBatcher> batcher_;
};

} // namespace sk::server
