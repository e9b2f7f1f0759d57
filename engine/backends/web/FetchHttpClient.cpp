/*
 * Sends HTTP POSTs through the browser's fetch and holds the results until the game asks for them.
 * A request's callback waits under its number while a heap record travels with the fetch; when the
 * fetch ends, the record leads back through the table of live clients to complete(), which moves
 * callback and result to the finished queue. pump() then delivers that queue, so game code is
 * called from there and not from the browser's event. Cancelling forgets the callbacks but does
 * not stop the browser's request.
 */
#include "engine/backends/web/FetchHttpClient.h"

#include <emscripten/fetch.h>

#include <cstring>
#include <memory>
#include <unordered_map>

namespace sk {
namespace {

// A fetch outlives a cancelled request or a destroyed client: its callback finds the client by number,
// and does nothing when it is gone.
std::unordered_map<uint64_t, FetchHttpClient*>& liveClients() {
    static std::unordered_map<uint64_t, FetchHttpClient*> clients;
    return clients;
}

// Numbers start at 1 and are not reused, so a late fetch cannot reach a new client that happens to
// sit at an old one's address.
uint64_t nextClientId = 1;

// What one fetch carries until its callback: the body and header texts it points at, and whom to tell.
struct Pending {
    uint64_t clientId = 0;
    HttpClient::RequestId requestId = 0;
    std::size_t maxReplyBytes = 0;
    std::string body;
    std::string contentType;
};

void finished(emscripten_fetch_t* fetch, bool transportOk) {
    std::unique_ptr<Pending> pending(static_cast<Pending*>(fetch->userData));
    HttpResult result;
    result.status = fetch->status;
    const auto size = static_cast<std::size_t>(fetch->numBytes);
    // A reply with an error status still arrived: a 404 comes in through failed() with status 404
    // and becomes a protocolError, while status 0 there means no reply at all.
    if (transportOk || fetch->status != 0) {
        if (size > pending->maxReplyBytes) {
            result.kind = HttpResultKind::dataProcessingError;
            result.error = "reply larger than " + std::to_string(pending->maxReplyBytes) + " bytes";
        } else {
            if (fetch->data && size > 0)
                result.text.assign(fetch->data, size);
            if (fetch->status >= 200 && fetch->status < 300) {
                result.kind = HttpResultKind::success;
            } else {
                result.kind = HttpResultKind::protocolError;
                result.error = "HTTP " + std::to_string(fetch->status);
            }
        }
    } else {
        result.kind = HttpResultKind::connectionError;
        // The browser says no more than that (its status text is not about this failure).
        result.error = "the request could not reach the server";
    }
    // Closing frees the fetch and its data, so status and text must have been copied into the
    // result by now.
    emscripten_fetch_close(fetch);
    const auto client = liveClients().find(pending->clientId);
    if (client != liveClients().end())
        client->second->complete(pending->requestId, std::move(result));
}

void succeeded(emscripten_fetch_t* fetch) {
    finished(fetch, true);
}
void failed(emscripten_fetch_t* fetch) {
    finished(fetch, false);
}

} // namespace

FetchHttpClient::FetchHttpClient(Limits limits) : limits_(limits), clientId_(nextClientId++) {
    liveClients()[clientId_] = this;
}

FetchHttpClient::~FetchHttpClient() {
    cancelAll();
    liveClients().erase(clientId_);
}

HttpClient::RequestId FetchHttpClient::post(std::string_view url, std::string body,
                                            std::string_view contentType, Callback callback) {
    const RequestId id = nextId_++;
    if (url.rfind("http://", 0) != 0 && url.rfind("https://", 0) != 0) {
        HttpResult result;
        result.error = "only http and https URLs are sent";
        finished_.add(std::move(callback), std::move(result));
        return id;
    }
    auto pending = std::make_unique<Pending>();
    pending->clientId = clientId_;
    pending->requestId = id;
    pending->maxReplyBytes = limits_.maxReplyBytes;
    pending->body = std::move(body);
    pending->contentType = std::string(contentType);

    emscripten_fetch_attr_t attr;
    emscripten_fetch_attr_init(&attr);
    std::strcpy(attr.requestMethod, "POST");
    attr.attributes = EMSCRIPTEN_FETCH_LOAD_TO_MEMORY;
    // This points into the record's own string, so it is set after the body has moved there; the
    // heap record keeps it valid until the callback.
    attr.requestData = pending->body.data();
    attr.requestDataSize = pending->body.size();
    // The browser applies its own connect timeout; this bounds the whole request.
    attr.timeoutMSecs = static_cast<unsigned long>(limits_.totalTimeoutMs);
    const char* headers[] = {"Content-Type", pending->contentType.c_str(), nullptr};
    attr.requestHeaders = headers;
    attr.onsuccess = succeeded;
    attr.onerror = failed;
    attr.userData = pending.get();
    const std::string urlText(url);
    waiting_.emplace(id, std::move(callback));
    // The fetch's callback owns the record from here on.
    Pending* owned = pending.release();
    if (!emscripten_fetch(&attr, urlText.c_str())) {
        delete owned;
        complete(id, HttpResult{HttpResultKind::connectionError, 0, "",
                                "the browser could not start the request"});
    }
    return id;
}

void FetchHttpClient::complete(RequestId id, HttpResult result) {
    // A request that was cancelled has no entry left, and its late result is dropped here.
    const auto it = waiting_.find(id);
    if (it == waiting_.end())
        return;
    finished_.add(std::move(it->second), std::move(result));
    waiting_.erase(it);
}

void FetchHttpClient::pump() {
    finished_.deliver();
}

void FetchHttpClient::cancelAll() {
    waiting_.clear();
    finished_.clear();
}

} // namespace sk
