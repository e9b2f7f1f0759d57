// The writer thread's batches: what arrives during a commit goes into the next one, every answer comes
// after its batch's commit and says how it went, and nothing queued is dropped at shutdown.

#include "server/RecordBatcher.h"
#include "server/RecordStore.h"

#include <gtest/gtest.h>

#include <atomic>
#include <condition_variable>
#include <mutex>

namespace sk::server {
namespace {

NewRecord record(int n) {
    return {"pellinor_rate_us", "live", {{"probe", std::to_string(n)}}, "2027-01-02 10:00:00"};
}

TEST(RecordBatcher, PostsThatArriveDuringACommitShareTheNextOne) {
    std::mutex mutex;
    std::condition_variable changed;
    bool release = false;
    std::vector<size_t> batches;
    std::atomic<int> committed{0};
    std::atomic<int> answeredBeforeCommit{0};
    std::atomic<int> answered{0};
    {
        RecordBatcher batcher([&](const std::vector<NewRecord>& batch) {
            std::unique_lock lock(mutex);
            batches.push_back(batch.size());
            changed.notify_all();
            // The first commit waits until the test has queued the rest.
            changed.wait(lock, [&] { return release; });
            committed += int(batch.size());
            return true;
        });
        const auto done = [&](bool stored) {
            EXPECT_TRUE(stored);
            if (answered >= committed)
                ++answeredBeforeCommit;
            ++answered;
        };
        batcher.append(record(0), done);
        {
            std::unique_lock lock(mutex);
            changed.wait(lock, [&] { return !batches.empty(); });
        }
        for (int i = 1; i <= 10; ++i)
            batcher.append(record(i), done);
        {
            std::lock_guard lock(mutex);
            release = true;
        }
        changed.notify_all();
    }
    // Leaving the scope ended the batcher: everything queued was written and answered.
    EXPECT_EQ(batches, (std::vector<size_t>{1, 10}));
    EXPECT_EQ(answered, 11);
    EXPECT_EQ(answeredBeforeCommit, 0);
}

TEST(RecordBatcher, AFailedCommitAnswersEveryPostOfItsBatchNotStored) {
    std::atomic<int> refused{0};
    std::atomic<int> stored{0};
    std::atomic<int> commits{0};
    {
        RecordBatcher batcher(
            [&](const std::vector<NewRecord>& batch) {
                ++commits;
                return batch.front().fields[0].second != "fail";
            },
            3);
        for (const char* probe : {"fail", "a", "b", "c", "d"})
            batcher.append({"pellinor_rate_us", "live", {{"probe", probe}}, ""},
                           [&](bool ok) { ++(ok ? stored : refused); });
    }
    EXPECT_EQ(refused + stored, 5);
    // A batch holds at most 3; the failing one takes its whole batch with it and no other.
    EXPECT_GE(refused, 1);
    EXPECT_LE(refused, 3);
    EXPECT_GE(commits, 2);
}

TEST(RecordStoreLocation, APasswordIsNeverShown) {
    struct Case {
        const char* location;
        const char* shown;
    };
    const Case cases[] = {
        {"/var/lib/records.db", "/var/lib/records.db"},
        {"postgresql://maker@db.example:5432/records", "postgresql://maker@db.example:5432/records"},
        {"postgresql://maker:s3cret@db.example/records", "postgresql://maker:***@db.example/records"},
        {"postgres://maker:p%40ss@10.0.0.1/records?sslmode=require",
         "postgres://maker:***@10.0.0.1/records?sslmode=require"},
        {"postgresql:///records?user=maker&password=s3cret", "postgresql:///records?..."},
    };
    for (const Case& c : cases)
        EXPECT_EQ(RecordStore::shown(c.location), c.shown);
}

} // namespace
} // namespace sk::server
