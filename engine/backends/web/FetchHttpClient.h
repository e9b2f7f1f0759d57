#pragma once
// The HTTP client on the browser's fetch (emscripten_fetch): the browser runs each request, and the
// results wait for the frame's pump.

#include "engine/services/FinishedRequests.h"
#include "engine/services/HttpClient.h"

#include <map>

namespace sk {

class FetchHttpClient final : public HttpClient {
  public:
    explicit FetchHttpClient(Limits limits = {});
    ~FetchHttpClient() override;

    RequestId post(std::string_view url, std::string body, std::string_view contentType,
                   Callback callback) override;
    void pump() override;
    std::size_t inFlight() const override { return waiting_.size() + finished_.size(); }
    void cancelAll() override;

    // Called by the fetch callbacks (the browser's event loop, between frames).
    void complete(RequestId id, HttpResult result);

  private:
    Limits limits_;
    // This client's number in the table of live clients the fetch callbacks look up.
    uint64_t clientId_;
    RequestId nextId_ = 1;
    std::map<RequestId, Callback> waiting_;
    FinishedRequests finished_;
};

} // namespace sk
