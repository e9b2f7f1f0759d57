// The level snapshot written through the SQLite store, next to raw SQLite with the same settings.
#include "common/JsonLevelSave.h"
#include "engine/backends/sqlite/SqlitePrefStore.h"

#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

// The process id keeps runs side by side apart, as in sk_bench_store_1234. A leftover folder of
// the same name is removed first, so the database starts empty.
std::filesystem::path freshFolder(const char* name) {
    auto dir = std::filesystem::temp_directory_path() /
               (std::string("sk_bench_") + name + "_" + std::to_string(getpid()));
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
    return dir;
}

// Fixed values, so the store and the raw connection are measured on the same record.
sk::JsonLevelSave busySnapshot() {
    sk::JsonLevelSave record;
    record.levelNumber = 6;
    record.gameTime = 123;
    record.toiletOpenType.assign(14, 2);
    record.waitPointOpenType.assign(5, 1);
    record.moneyTotal = 4321;
    record.currentPersonCount_FinishedToilet = 40;
    record.currentPersonCount_Total = 44;
    return record;
}

// Reports the median and 99th percentile of the single writes as counters (in microseconds).
void reportPercentiles(benchmark::State& state, std::vector<double>& micros) {
    if (micros.empty())
        return;
    std::sort(micros.begin(), micros.end());
    // Sorts the caller's vector in place. With 2000 samples the median is read at index 1000 and
    // the 99th percentile at 1980.
    state.counters["p50_us"] = micros[micros.size() / 2];
    state.counters["p99_us"] = micros[std::min(micros.size() - 1, micros.size() * 99 / 100)];
}

void BM_SnapshotWriteStore(benchmark::State& state) {
    const auto dir = freshFolder("store");
    std::string error;
    auto store = sk::SqlitePrefStore::open((dir / "prefs.db").string(), error);
    if (!store) {
        state.SkipWithError(error.c_str());
        return;
    }
    auto record = busySnapshot();
    std::vector<double> micros;
    for (auto _ : state) {
        // Changes the record before the clock starts, so successive writes do not carry the same
        // record.
        ++record.gameTime;
        const auto start = std::chrono::steady_clock::now();
        const bool ok = sk::JsonLevelSave::saveJson(*store, record);
        micros.push_back(
            std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - start).count());
        benchmark::DoNotOptimize(ok);
    }
    reportPercentiles(state, micros);
    // Lets go of the store before the folder with its database is deleted.
    store.reset();
    std::filesystem::remove_all(dir);
}
BENCHMARK(BM_SnapshotWriteStore)->Iterations(2000);

// The same upsert on a bare connection in WAL mode; the argument is the synchronous level (1 NORMAL,
// 2 FULL), so the store's cost is seen next to both choices.
void BM_SnapshotWriteRawSqlite(benchmark::State& state) {
    const auto dir = freshFolder("raw");
    sqlite3* db = nullptr;
    sqlite3_open((dir / "raw.db").string().c_str(), &db);
    const std::string sync = "PRAGMA synchronous=" + std::to_string(state.range(0));
    sqlite3_exec(db, "PRAGMA journal_mode=WAL", nullptr, nullptr, nullptr);
    sqlite3_exec(db, sync.c_str(), nullptr, nullptr, nullptr);
    sqlite3_exec(db,
                 "CREATE TABLE prefs (key TEXT PRIMARY KEY NOT NULL, kind TEXT NOT NULL, value NOT NULL) "
                 "WITHOUT ROWID",
                 nullptr, nullptr, nullptr);
    sqlite3_stmt* upsert = nullptr;
    // Prepared once, outside the loop, so parsing the SQL is not timed. The key is fixed: the
    // first pass inserts the row and later ones update it.
    sqlite3_prepare_v2(db,
                       "INSERT INTO prefs (key, kind, value) VALUES ('lastLevel', 'string', ?1)"
                       " ON CONFLICT (key) DO UPDATE SET kind = excluded.kind, value = excluded.value",
                       -1, &upsert, nullptr);
    auto record = busySnapshot();
    std::vector<double> micros;
    for (auto _ : state) {
        ++record.gameTime;
        // The clock starts before toText(), so turning the record into text counts here, as it
        // does within saveJson.
        const auto start = std::chrono::steady_clock::now();
        const std::string text = record.toText();
        // SQLITE_TRANSIENT makes SQLite copy the text, which the binding needs because the string
        // dies at the end of each pass while the statement lives on.
        sqlite3_bind_text(upsert, 1, text.c_str(), static_cast<int>(text.size()), SQLITE_TRANSIENT);
        // No transaction is open, so each step commits by itself and its time includes the commit.
        const int rc = sqlite3_step(upsert);
        // A stepped statement must be reset before it can be bound again. The result is kept in rc
        // first, for the check after the clock stops.
        sqlite3_reset(upsert);
        micros.push_back(
            std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - start).count());
        if (rc != SQLITE_DONE) {
            state.SkipWithError(sqlite3_errmsg(db));
            break;
        }
    }
    reportPercentiles(state, micros);
    // The statement goes first: sqlite3_close refuses to close a connection that still has
    // unfinalized statements.
    sqlite3_finalize(upsert);
    sqlite3_close(db);
    std::filesystem::remove_all(dir);
}
// FULL runs first, then NORMAL. In WAL mode FULL syncs the log at each commit, while NORMAL leaves
// syncing to checkpoints.
BENCHMARK(BM_SnapshotWriteRawSqlite)->Arg(2)->Arg(1)->Iterations(2000);

} // namespace
