#include "engine/services/FinishedRequests.h"

#include <utility>

namespace sk {

void FinishedRequests::add(HttpClient::Callback callback, HttpResult result) {
    queue_.push_back({std::move(callback), std::move(result)});
}

void FinishedRequests::deliver() {
    // Counted before the first callback: what the callbacks add waits, and a clear() stops the loop.
    std::size_t count = queue_.size();
    while (count-- > 0 && !queue_.empty()) {
        Finished done = std::move(queue_.front());
        queue_.pop_front();
        ++delivering_;
        if (done.callback)
            done.callback(done.result);
        --delivering_;
    }
}

} // namespace sk
