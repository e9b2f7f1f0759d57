/*
 * Sends HTTP POST requests through a libcurl loaded at run time and turns each outcome into an
 * HttpResult. post() builds a Request and adds its easy handle to the one multi handle; pump()
 * moves the transfers on, and finish() sorts a completed one by curl code and status. Requests
 * that fail inside post() leave by the same door: their result goes into finished_, which pump()
 * delivers. Transfers depend on pump() being called again and again.
 */
#include "engine/backends/curl/CurlHttpClient.h"

#include "engine/backends/curl/CurlLibrary.h"
#include "engine/core/Log.h"

#include <curl/curl.h>

namespace sk {

namespace {

struct ReplyBuffer {
    std::string text;
    std::size_t maxBytes = 0;
    bool tooLarge = false;
};

} // namespace

// One transfer with what libcurl only points to while it runs: body, header list, reply buffer and
// error text. It lives behind a unique_ptr and cannot be copied, so those addresses hold until the
// transfer is over.
struct CurlHttpClient::Request {
    const CurlLibrary* lib = nullptr;
    CURL* easy = nullptr;
    curl_slist* headers = nullptr;
    std::string body;
    ReplyBuffer reply;
    Callback callback;
    char errorText[CURL_ERROR_SIZE] = {};

    Request() = default;
    Request(const Request&) = delete;
    Request& operator=(const Request&) = delete;
    // The easy handle goes first because it still refers to the header list. It must be off the
    // multi handle by then, so pump() and cancelAll() remove it before they erase the request.
    ~Request() {
        if (easy)
            lib->easy_cleanup(easy);
        if (headers)
            lib->slist_free_all(headers);
    }
};

namespace {

CURLM* multiOf(void* multi) {
    return static_cast<CURLM*>(multi);
}

// Keeps reply bytes up to the limit; taking fewer than given makes libcurl end with a write error.
size_t takeReply(char* data, size_t size, size_t count, void* user) {
    auto& reply = *static_cast<ReplyBuffer*>(user);
    const size_t bytes = size * count;
    // With a limit of 10 and 8 bytes held, a piece of 3 would make 11 and is refused whole, while
    // a piece of 2 still fits. The flag lets finish() tell this case from other write errors.
    if (reply.text.size() + bytes > reply.maxBytes) {
        reply.tooLarge = true;
        return 0;
    }
    reply.text.append(data, bytes);
    return bytes;
}

bool isHttpUrl(std::string_view url) {
    return url.rfind("http://", 0) == 0 || url.rfind("https://", 0) == 0;
}

// Separates replies that could not be taken in from failed connections, which is also the answer
// for codes not listed.
HttpResultKind kindOf(int code) {
    switch (code) {
    case CURLE_WRITE_ERROR:
    case CURLE_BAD_CONTENT_ENCODING:
    case CURLE_FILESIZE_EXCEEDED:
        return HttpResultKind::dataProcessingError;
    default:
        return HttpResultKind::connectionError;
    }
}

} // namespace

CurlHttpClient::CurlHttpClient(Limits limits, std::string library)
    : limits_(limits), libraryName_(std::move(library)) {}

CurlHttpClient::~CurlHttpClient() {
    cancelAll();
    if (multi_)
        lib_->multi_cleanup(multiOf(multi_));
}

bool CurlHttpClient::start() {
    // Loading is tried once per client; after a failure, later posts fail with the text kept in
    // startError_.
    if (startTried_)
        return multi_ != nullptr;
    startTried_ = true;
    std::string error;
    lib_ = CurlLibrary::open(libraryName_, error);
    if (!lib_) {
        startError_ = "reporting is off: " + libraryName_ + " cannot be loaded";
        Log::warn("HTTP: " + libraryName_ + " cannot be loaded (" + error + "); reporting is off");
        return false;
    }
    multi_ = lib_->multi_init();
    if (!multi_)
        startError_ = "the HTTP client could not start";
    return multi_ != nullptr;
}

HttpClient::RequestId CurlHttpClient::post(std::string_view url, std::string body,
                                           std::string_view contentType, Callback callback) {
    // The id is used up even when the request fails right away; the failure is reported through
    // the callback, not the return value.
    const RequestId id = nextId_++;
    if (!isHttpUrl(url)) {
        fail(std::move(callback), "only http and https URLs are sent");
        return id;
    }
    if (!start()) {
        fail(std::move(callback), startError_);
        return id;
    }
    const CurlLibrary& curl = *lib_;
    auto request = std::make_unique<Request>();
    request->lib = lib_.get();
    request->easy = curl.easy_init();
    if (!request->easy) {
        fail(std::move(callback), "the HTTP client could not start a request");
        return id;
    }
    // The body moves in before its address is handed out: CURLOPT_POSTFIELDS does not copy the
    // bytes, whereas libcurl copies the URL, so urlText may be local.
    request->body = std::move(body);
    request->reply.maxBytes = limits_.maxReplyBytes;
    request->callback = std::move(callback);
    const std::string contentHeader = "Content-Type: " + std::string(contentType);
    request->headers = curl.slist_append(nullptr, contentHeader.c_str());
    // An empty Expect keeps libcurl from waiting for a "100 Continue" on larger bodies.
    request->headers = curl.slist_append(request->headers, "Expect:");

    CURL* easy = request->easy;
    const std::string urlText(url);
    bool ok = curl.easy_setopt(easy, CURLOPT_URL, urlText.c_str()) == CURLE_OK;
    ok = ok && curl.easy_setopt(easy, CURLOPT_PROTOCOLS_STR, "http,https") == CURLE_OK;
    ok = ok && curl.easy_setopt(easy, CURLOPT_POST, 1L) == CURLE_OK;
    ok = ok && curl.easy_setopt(easy, CURLOPT_POSTFIELDS, request->body.data()) == CURLE_OK;
    // The explicit size lets a body with zero bytes inside go out whole.
    ok = ok && curl.easy_setopt(easy, CURLOPT_POSTFIELDSIZE_LARGE,
                                static_cast<curl_off_t>(request->body.size())) == CURLE_OK;
    ok = ok && curl.easy_setopt(easy, CURLOPT_HTTPHEADER, request->headers) == CURLE_OK;
    ok = ok && curl.easy_setopt(easy, CURLOPT_WRITEFUNCTION, takeReply) == CURLE_OK;
    ok = ok && curl.easy_setopt(easy, CURLOPT_WRITEDATA, &request->reply) == CURLE_OK;
    ok = ok && curl.easy_setopt(easy, CURLOPT_ERRORBUFFER, request->errorText) == CURLE_OK;
    ok = ok && curl.easy_setopt(easy, CURLOPT_CONNECTTIMEOUT_MS, limits_.connectTimeoutMs) == CURLE_OK;
    ok = ok && curl.easy_setopt(easy, CURLOPT_TIMEOUT_MS, limits_.totalTimeoutMs) == CURLE_OK;
    ok = ok && curl.easy_setopt(easy, CURLOPT_FOLLOWLOCATION, 0L) == CURLE_OK;
    ok = ok && curl.easy_setopt(easy, CURLOPT_SSL_VERIFYPEER, 1L) == CURLE_OK;
    ok = ok && curl.easy_setopt(easy, CURLOPT_SSL_VERIFYHOST, 2L) == CURLE_OK;
    // No signals: the client runs inside the game's frame, and name lookups must not raise SIGALRM.
    ok = ok && curl.easy_setopt(easy, CURLOPT_NOSIGNAL, 1L) == CURLE_OK;
    // The id travels with the handle, so pump() can find the Request from a completion message.
    ok = ok && curl.easy_setopt(easy, CURLOPT_PRIVATE, reinterpret_cast<void*>(id)) == CURLE_OK;
    // On failure the Request never enters requests_, and leaving the function frees its handle and
    // headers.
    if (!ok || curl.multi_add_handle(multiOf(multi_), easy) != CURLM_OK) {
        fail(std::move(request->callback), "the HTTP client could not set up the request");
        return id;
    }
    requests_.emplace(id, std::move(request));
    return id;
}

void CurlHttpClient::fail(Callback callback, std::string error) {
    HttpResult result;
    result.kind = HttpResultKind::connectionError;
    result.error = std::move(error);
    finished_.add(std::move(callback), std::move(result));
}

void CurlHttpClient::finish(Request& request, int curlCode) {
    HttpResult result;
    long status = 0;
    lib_->easy_getinfo(request.easy, CURLINFO_RESPONSE_CODE, &status);
    result.status = static_cast<int>(status);
    if (curlCode == CURLE_OK) {
        result.text = std::move(request.reply.text);
        // 204 is a success, 404 gives "HTTP 404" and 302 gives "HTTP 302 (redirect not followed)";
        // the reply text is kept in all three cases.
        if (status >= 200 && status < 300) {
            result.kind = HttpResultKind::success;
        } else {
            result.kind = HttpResultKind::protocolError;
            result.error = "HTTP " + std::to_string(status);
            if (status >= 300 && status < 400)
                result.error += " (redirect not followed)";
        }
    } else {
        // The size limit is checked first because libcurl itself reports it only as a write error.
        // Otherwise its detailed message is preferred, then the general text for the code. A
        // partial reply is not passed on.
        result.kind = request.reply.tooLarge ? HttpResultKind::dataProcessingError : kindOf(curlCode);
        if (request.reply.tooLarge)
            result.error = "reply larger than " + std::to_string(request.reply.maxBytes) + " bytes";
        else if (request.errorText[0] != '\0')
            result.error = request.errorText;
        else
            result.error = lib_->easy_strerror(static_cast<CURLcode>(curlCode));
    }
    finished_.add(std::move(request.callback), std::move(result));
}

void CurlHttpClient::pump() {
    if (multi_ && !requests_.empty()) {
        int running = 0;
        lib_->multi_perform(multiOf(multi_), &running);
        int left = 0;
        while (CURLMsg* message = lib_->multi_info_read(multiOf(multi_), &left)) {
            if (message->msg != CURLMSG_DONE)
                continue;
            void* privateData = nullptr;
            lib_->easy_getinfo(message->easy_handle, CURLINFO_PRIVATE, &privateData);
            const auto id = static_cast<RequestId>(reinterpret_cast<uintptr_t>(privateData));
            // Read before the handle is removed, because removal makes the message invalid.
            const CURLcode code = message->data.result;
            const auto it = requests_.find(id);
            lib_->multi_remove_handle(multiOf(multi_), message->easy_handle);
            if (it == requests_.end())
                continue;
            // Moves the reply and callback out of the request, so it has to come before the erase.
            finish(*it->second, code);
            requests_.erase(it);
        }
    }
    // A callback's own requests wait for the next pump, and cancelAll() from a callback stops the rest.
    finished_.deliver();
}

void CurlHttpClient::cancelAll() {
    // Handles leave the multi handle before clear() destroys them.
    for (auto& [id, request] : requests_)
        if (multi_)
            lib_->multi_remove_handle(multiOf(multi_), request->easy);
    requests_.clear();
    finished_.clear();
}

void CurlHttpClient::waitForActivity(int maxMs) {
    // A result already waiting for delivery must not be held up by the poll.
    if (!multi_ || requests_.empty() || !finished_.empty())
        return;
    int ready = 0;
    lib_->multi_poll(multiOf(multi_), nullptr, 0, maxMs, &ready);
}

} // namespace sk
