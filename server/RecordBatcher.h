#pragma once
// The store's writer thread: records queued from any thread are written in batches (one transaction
// each), and every record's answer is given after its batch has committed or failed.

#include "server/RecordStore.h"

#include <condition_variable>
#include <cstddef>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

namespace sk::server {

class RecordBatcher {
  public:
    using Commit = std::function<bool(const std::vector<NewRecord>&)>;

    // `commit` writes one batch of at most `maxBatch` records; it runs on the writer thread only.
    explicit RecordBatcher(Commit commit, std::size_t maxBatch = 512);
    // Writes what is still queued, then ends the thread.
    ~RecordBatcher();
    RecordBatcher(const RecordBatcher&) = delete;
    RecordBatcher& operator=(const RecordBatcher&) = delete;

    void append(NewRecord record, RecordStore::Done done);

  private:
    struct Pending {
        NewRecord record;
        RecordStore::Done done;
    };

    void run();

    Commit commit_;
    std::size_t maxBatch_;
    std::mutex mutex_;
    std::condition_variable wake_;
    std::deque<Pending> queue_;
    bool stopping_ = false;
    std::thread thread_;
};

} // namespace sk::server
