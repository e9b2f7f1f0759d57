#include "server/PostgresRecordStore.h"

#include <libpq-fe.h>

#include <iostream>

namespace sk::server {
namespace {

// Any number, the same in every instance: it names the lock that lets one of them migrate at a time.
constexpr const char* migrationLock = "SELECT pg_advisory_xact_lock(7358120411)";

constexpr const char* steps[] = {
    "CREATE TABLE IF NOT EXISTS records ("
    " id bigserial PRIMARY KEY,"
    " tb text NOT NULL,"
    " received text NOT NULL,"
    " channel text NOT NULL,"
    " fields text NOT NULL);"
    "CREATE INDEX IF NOT EXISTS records_day ON records (tb, substr(received, 1, 10));",
    "CREATE INDEX IF NOT EXISTS records_table ON records (tb, id);",
};
static_assert(std::size(steps) == PostgresRecordStore::schemaVersion);

std::string trimmed(const char* message) {
    std::string text = message ? message : "";
    while (!text.empty() && (text.back() == '\n' || text.back() == ' '))
        text.pop_back();
    return text;
}

// One command's result, cleared when it goes out of scope.
class Result {
  public:
    explicit Result(PGresult* result) : result_(result) {}
    ~Result() { PQclear(result_); }
    Result(const Result&) = delete;
    Result& operator=(const Result&) = delete;

    bool ok() const {
        const auto status = PQresultStatus(result_);
        return status == PGRES_COMMAND_OK || status == PGRES_TUPLES_OK;
    }
    PGresult* get() const { return result_; }

  private:
    PGresult* result_;
};

bool run(PGconn* db, const char* sql, std::string& error) {
    const Result result(PQexec(db, sql));
    if (!result.ok())
        error = trimmed(PQerrorMessage(db));
    return result.ok();
}

// The program's ?N placeholders in libpq's form ($N).
std::string placeholders(const std::string& sql) {
    std::string out = sql;
    for (size_t i = 0; i + 1 < out.size(); ++i)
        if (out[i] == '?' && out[i + 1] >= '0' && out[i + 1] <= '9')
            out[i] = '$';
    return out;
}

// One element of a PostgreSQL array literal that starts with "{": quoted, its quotes and backslashes
// escaped, so no value can end the element or the array.
void appendArrayElement(std::string& array, std::string_view text) {
    array += array.size() > 1 ? ",\"" : "\"";
    for (const char c : text) {
        if (c == '"' || c == '\\')
            array += '\\';
        array += c;
    }
    array += '"';
}

std::vector<const char*> valuesOf(const std::vector<std::string>& params) {
    std::vector<const char*> values;
    values.reserve(params.size());
    for (const auto& p : params)
        values.push_back(p.c_str());
    return values;
}

PGresult* executeRaw(PGconn* db, const char* sql, const std::vector<std::string>& params) {
    const std::vector<const char*> values = valuesOf(params);
    return PQexecParams(db, sql, int(values.size()), nullptr, values.data(), nullptr, nullptr, 0);
}

Result execute(PGconn* db, const std::string& sql, const std::vector<std::string>& params) {
    return Result(executeRaw(db, sql.c_str(), params));
}

// The name the batch's statement is prepared under on the writer's connection.
constexpr const char* batchStatement = "sk_write_batch";

// Runs `sql` with `params`, prepared on the connection, so the database plans it once instead of at
// every batch; `preparedOn` is the connection it was prepared on. A new connection (after an outage)
// prepares it again; one that does not have it (a new one at the old one's address) is told so by the
// database before anything is written, and it is prepared and run once more.
PGresult* executePrepared(PGconn* db, PGconn*& preparedOn, const char* sql,
                          const std::vector<std::string>& params) {
    for (int attempt = 0; attempt < 2; ++attempt) {
        if (preparedOn != db) {
            const Result prepared(PQprepare(db, batchStatement, sql, int(params.size()), nullptr));
            // Not preparable (a pooler that does not keep statements): the statement goes as it is.
            if (!prepared.ok())
                return executeRaw(db, sql, params);
            preparedOn = db;
        }
        const std::vector<const char*> values = valuesOf(params);
        PGresult* result =
            PQexecPrepared(db, batchStatement, int(values.size()), values.data(), nullptr, nullptr, 0);
        const char* state = PQresultErrorField(result, PG_DIAG_SQLSTATE);
        // 26000: no statement of that name on this connection.
        if (!state || std::string_view(state) != "26000")
            return result;
        PQclear(result);
        preparedOn = nullptr;
    }
    return executeRaw(db, sql, params);
}

} // namespace

PostgresRecordStore::PostgresRecordStore(const std::string& location, bool create)
    : outage_(std::make_shared<std::atomic<bool>>(false)), writer_(location, !create, outage_),
      reader_(location, true, outage_) {}

std::unique_ptr<RecordStore> PostgresRecordStore::open(const std::string& location, bool create,
                                                       std::string& error) {
    auto store = std::unique_ptr<PostgresRecordStore>(new PostgresRecordStore(location, create));
    std::string why;
    if (create) {
        if (!store->migrate(why)) {
            error = RecordStore::shown(location) + ": " + why;
            return nullptr;
        }
        store->startWriting();
        return store;
    }
    Rows rows;
    if (!store->select("SELECT to_regclass('records') IS NOT NULL", {}, rows, why)) {
        error = RecordStore::shown(location) + ": " + why;
        return nullptr;
    }
    if (rows.empty() || rows[0][0] != "t") {
        error = RecordStore::shown(location) + " holds no records table";
        return nullptr;
    }
    return store;
}

PostgresRecordStore::~PostgresRecordStore() {
    stopWriting();
}

bool PostgresRecordStore::migrate(std::string& error) {
    PGconn* db = writer_.get(error);
    if (!db)
        return false;
    if (!run(db, "BEGIN", error))
        return false;
    bool ok = run(db, migrationLock, error) &&
              run(db, "CREATE TABLE IF NOT EXISTS schema_version (version integer NOT NULL)", error);
    int version = 0;
    if (ok) {
        const Result result(PQexec(db, "SELECT coalesce(max(version), 0) FROM schema_version"));
        ok = result.ok() && PQntuples(result.get()) == 1;
        if (ok)
            version = std::atoi(PQgetvalue(result.get(), 0, 0));
        else
            error = trimmed(PQerrorMessage(db));
    }
    if (ok && version > schemaVersion) {
        error = "its schema (version " + std::to_string(version) + ") is newer than this server's (" +
                std::to_string(schemaVersion) + ")";
        ok = false;
    }
    for (int step = version; ok && step < schemaVersion; ++step)
        ok = run(db, steps[step], error);
    if (ok && version < schemaVersion) {
        ok = run(db, "DELETE FROM schema_version", error);
        if (ok) {
            const Result set = execute(db, "INSERT INTO schema_version (version) VALUES ($1)",
                                       {std::to_string(schemaVersion)});
            ok = set.ok();
            if (!ok)
                error = trimmed(PQerrorMessage(db));
        }
    }
    std::string ignored;
    if (!ok) {
        run(db, "ROLLBACK", ignored);
        return false;
    }
    return run(db, "COMMIT", error);
}

bool PostgresRecordStore::writeBatch(const std::vector<NewRecord>& batch) {
    std::string error;
    PGconn* db = writer_.get(error);
    if (!db)
        return false; // the outage was logged once by the connection
    // One statement of the same short text for any batch: its rows go as four text arrays (one a
    // column), unnested in the order queued. A statement of one placeholder a value cost the database
    // a parse of hundreds of them per batch.
    if (batch.empty())
        return true;
    static constexpr const char* sql =
        "INSERT INTO records (tb, received, channel, fields) SELECT tb, received, channel, fields FROM "
        "unnest($1::text[], $2::text[], $3::text[], $4::text[]) WITH ORDINALITY AS batch(tb, received, "
        "channel, fields, n) ORDER BY n";
    std::vector<std::string> params(4, "{");
    for (const NewRecord& r : batch) {
        appendArrayElement(params[0], r.table);
        appendArrayElement(params[1], r.received);
        appendArrayElement(params[2], r.channel);
        appendArrayElement(params[3], fieldsJson(r.fields));
    }
    for (std::string& column : params)
        column += '}';
    // A single statement outside a transaction block commits on its own: the reply means committed.
    const Result result(executePrepared(db, preparedOn_, sql, params));
    if (result.ok())
        return true;
    const std::string why = trimmed(PQerrorMessage(db));
    const bool lost = PQstatus(db) == CONNECTION_BAD;
    writer_.check();
    if (!lost)
        std::cerr << "cannot store " + std::to_string(batch.size()) + " records: " + why + "\n";
    return false;
}

bool PostgresRecordStore::select(const std::string& sql, const std::vector<std::string>& params, Rows& rows,
                                 std::string& error) const {
    std::lock_guard lock(readerMutex_);
    rows.clear();
    PGconn* db = reader_.get(error);
    if (!db)
        return false;
    const Result result = execute(db, placeholders(sql), params);
    if (!result.ok()) {
        error = trimmed(PQerrorMessage(db));
        reader_.check();
        return false;
    }
    const int count = PQntuples(result.get());
    const int columns = PQnfields(result.get());
    for (int r = 0; r < count; ++r) {
        std::vector<std::string> row;
        for (int c = 0; c < columns; ++c)
            row.emplace_back(PQgetvalue(result.get(), r, c), size_t(PQgetlength(result.get(), r, c)));
        rows.push_back(std::move(row));
    }
    return true;
}

std::string PostgresRecordStore::fieldSql(std::string_view alias, std::string_view name) const {
    std::string sql = "(";
    sql.append(alias).append(".fields::json ->> '").append(name).append("')");
    return sql;
}

std::string PostgresRecordStore::integerSql(const std::string& e) const {
    return "(CASE WHEN " + e + " ~ '^-?[0-9]{1,9}$' THEN CAST(" + e + " AS integer) END)";
}

} // namespace sk::server
