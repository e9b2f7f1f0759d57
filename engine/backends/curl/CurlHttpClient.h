#pragma once
// The HTTP client on libcurl's multi interface: every request moves on when the frame pumps it, no threads.

#include "engine/services/HttpClient.h"

#include <deque>
#include <map>
#include <memory>

namespace sk {

class CurlHttpClient final : public HttpClient {
  public:
    explicit CurlHttpClient(Limits limits = {});
    ~CurlHttpClient() override;

    RequestId post(std::string_view url, std::string body, std::string_view contentType,
                   Callback callback) override;
    void pump() override;
    std::size_t inFlight() const override { return requests_.size() + finished_.size() + delivering_; }
    void cancelAll() override;
    void waitForActivity(int maxMs) override;
    bool canWait() const override { return true; }

  private:
    struct Request;
    struct Finished {
        Callback callback;
        HttpResult result;
    };

    void finish(Request& request, int curlCode);
    void fail(Callback callback, std::string error);

    Limits limits_;
    void* multi_ = nullptr;
    RequestId nextId_ = 1;
    // Requests on the wire, by id.
    std::map<RequestId, std::unique_ptr<Request>> requests_;
    // Done and waiting for their callback in this or the next pump.
    std::deque<Finished> finished_;
    // 1 while a callback runs, so inFlight() counts it until it returns.
    std::size_t delivering_ = 0;
};

} // namespace sk
