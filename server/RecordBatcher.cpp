#include "server/RecordBatcher.h"

#include <utility>

namespace sk::server {

RecordBatcher::RecordBatcher(Commit commit, std::size_t maxBatch)
    : commit_(std::move(commit)), maxBatch_(maxBatch ? maxBatch : 1), thread_([this] { run(); }) {}

RecordBatcher::~RecordBatcher() {
    {
        std::lock_guard lock(mutex_);
        stopping_ = true;
    }
    wake_.notify_one();
    thread_.join();
}

void RecordBatcher::append(NewRecord record, RecordStore::Done done) {
    bool idle = false;
    {
        std::lock_guard lock(mutex_);
        idle = queue_.empty();
        queue_.push_back({std::move(record), std::move(done)});
    }
    // The writer waits only on an empty queue; while it commits, later posts join the next batch
    // without a wake-up each.
    if (idle)
        wake_.notify_one();
}

void RecordBatcher::run() {
    std::vector<Pending> batch;
    std::vector<NewRecord> records;
    for (;;) {
        {
            std::unique_lock lock(mutex_);
            wake_.wait(lock, [this] { return stopping_ || !queue_.empty(); });
            if (queue_.empty())
                return;
            // Whatever came in while the last batch was committing goes into this one: the more posts
            // arrive at once, the fewer commits they cost.
            while (!queue_.empty() && batch.size() < maxBatch_) {
                batch.push_back(std::move(queue_.front()));
                queue_.pop_front();
            }
        }
        records.clear();
        for (auto& pending : batch)
            records.push_back(std::move(pending.record));
        const bool stored = commit_(records);
        for (auto& pending : batch)
            if (pending.done)
                pending.done(stored);
        batch.clear();
    }
}

} // namespace sk::server
