#pragma once
// Asynchronous HTTP form posts: start a request now, get its result through a callback on a later pump.

#include "engine/services/HttpResult.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

namespace sk {

// The holder of the platform services owns the client and calls pump() once per frame from the main
// thread (HttpPump does it as a world subsystem). Callbacks run only inside pump(), never inside post(),
// so a caller may post from a callback and may rely on nothing being called back before it returns.
class HttpClient {
  public:
    using Callback = std::function<void(const HttpResult&)>;
    using RequestId = uint64_t;

    // Limits of every request; the defaults are the shipped ones, tests shorten them.
    struct Limits {
        long connectTimeoutMs = 3000;
        long totalTimeoutMs = 10000;
        // A longer reply is a data processing error (server replies are small records).
        std::size_t maxReplyBytes = 1024 * 1024;
    };

    HttpClient() = default;
    HttpClient(const HttpClient&) = delete;
    HttpClient& operator=(const HttpClient&) = delete;
    // Cancels what is in flight without calling back.
    virtual ~HttpClient() = default;

    // POSTs `body` with the given content type. Only http and https URLs are sent; any other URL, or a
    // request the client cannot start, ends as a connection error on the next pump. Redirects are not
    // followed; TLS certificates and host names are verified.
    virtual RequestId post(std::string_view url, std::string body, std::string_view contentType,
                           Callback callback) = 0;
    // Moves the requests on and calls back those that have finished, in the order they finished.
    virtual void pump() = 0;
    // Requests posted whose callback has not yet returned (a callback that posts again keeps it above 0).
    virtual std::size_t inFlight() const = 0;
    // Drops every request in flight; none of their callbacks will run.
    virtual void cancelAll() = 0;
    // Blocks at most `maxMs` until a request may have made progress (for a driver that waits in real
    // time for the network). Clients that cannot block (the browser) return at once.
    virtual void waitForActivity(int /*maxMs*/) {}
    // True for clients whose waitForActivity really blocks.
    virtual bool canWait() const { return false; }

    // Pumps and waits in real time until nothing is in flight (every reply handled, including the
    // requests the callbacks made) or `maxMs` have passed; true when nothing is left. For a driver's
    // "wait for the network" between frames, never inside one. A client that cannot block gets one pump.
    bool settle(int maxMs);
};

} // namespace sk
