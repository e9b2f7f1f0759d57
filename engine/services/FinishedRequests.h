#pragma once
// The results of an HTTP client's finished requests, waiting for the client's pump to hand them to their
// callbacks.

#include "engine/services/HttpClient.h"

#include <cstddef>
#include <deque>

namespace sk {

// Both clients queue here, so they deliver by the same rules: in the order the requests finished, only
// inside the pump, and a callback's own requests wait for the next pump.
class FinishedRequests {
  public:
    void add(HttpClient::Callback callback, HttpResult result);
    // Calls back what had finished when delivery began, oldest first. A callback may post (its request
    // waits for the next pump) or clear the queue (the rest are never called back).
    void deliver();
    // Drops every result; none of their callbacks will run.
    void clear() { queue_.clear(); }
    bool empty() const { return queue_.empty(); }
    // Results waiting, plus the one whose callback is running, so a client counts it in flight until it
    // returns.
    std::size_t size() const { return queue_.size() + delivering_; }

  private:
    struct Finished {
        HttpClient::Callback callback;
        HttpResult result;
    };

    std::deque<Finished> queue_;
    std::size_t delivering_ = 0;
};

} // namespace sk
