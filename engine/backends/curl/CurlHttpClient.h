#pragma once
// The HTTP client on libcurl's multi interface: every request moves on when the frame pumps it, no threads.

#include "engine/services/FinishedRequests.h"
#include "engine/services/HttpClient.h"

#include <map>
#include <memory>
#include <string>

namespace sk {

class CurlLibrary;

class CurlHttpClient final : public HttpClient {
  public:
    // libcurl (`library`) is loaded when the first request goes out; when it cannot be, that is logged
    // once and every request fails at once with a connection error: reporting is off.
    explicit CurlHttpClient(Limits limits = {}, std::string library = defaultLibrary);
    ~CurlHttpClient() override;

    RequestId post(std::string_view url, std::string body, std::string_view contentType,
                   Callback callback) override;
    void pump() override;
    std::size_t inFlight() const override { return requests_.size() + finished_.size(); }
    void cancelAll() override;
    void waitForActivity(int maxMs) override;
    bool canWait() const override { return true; }

    static constexpr const char* defaultLibrary = "libcurl.so.4";

  private:
    struct Request;

    void finish(Request& request, int curlCode);
    void fail(Callback callback, std::string error);
    // Loads libcurl and makes the multi handle on the first call; false when that failed.
    bool start();

    Limits limits_;
    std::string libraryName_;
    std::shared_ptr<const CurlLibrary> lib_;
    bool startTried_ = false;
    std::string startError_;
    void* multi_ = nullptr;
    RequestId nextId_ = 1;
    // Requests on the wire, by id.
    std::map<RequestId, std::unique_ptr<Request>> requests_;
    // Done and waiting for their callback in this or the next pump.
    FinishedRequests finished_;
};

} // namespace sk
