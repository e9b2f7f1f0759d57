#pragma once
// The maker's server: takes the game's records at the report paths, stores them, answers the opening
// record with the ad settings, and serves the web build on the same origin.

#include "server/AdSettingsFile.h"
#include "server/FormCheck.h"
#include "server/HttpLimits.h"
#include "server/HttpReply.h"
#include "server/HttpRequest.h"
#include "server/HttpServer.h"
#include "server/OriginPolicy.h"
#include "server/RecordStore.h"
#include "server/StaticFiles.h"
#include "server/SummaryApi.h"

#include <boost/asio/thread_pool.hpp>

#include <condition_variable>
#include <cstddef>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

namespace sk::server {

class ReportServer {
  public:
    static constexpr const char* livePath = "/appss/index.php/app/kv_data/add/";
    static constexpr const char* developmentPath = "/vormelt/index.php/app/kv_data/add/";

    // `limits.maxBodyBytes` is the form check's cap whatever it says.
    ReportServer(RecordStore& store, FormCheck check, AdSettingsFile adSettings, StaticFiles files,
                 OriginPolicy origins = {}, HttpLimits limits = {});
    ~ReportServer();
    ReportServer(const ReportServer&) = delete;
    ReportServer& operator=(const ReportServer&) = delete;

    // Answers /api/summary for requests that carry `token` (none: the API answers 404). Before serve().
    void enableSummary(std::string token);

    // Binds `host`; port 0 takes a free one. The bound port, or -1 when binding failed. The address it
    // then prints is one of the server's own origins.
    int bind(const std::string& host, int port);
    // Serves until stop() (from another thread). False when it could not serve.
    bool serve();
    void stop();
    bool isRunning() const;

    // The bytes answered to a client that sent `request` on one connection and then closed its side:
    // the same parsing, routing and checks as when serving, without a socket (the fuzz target's way in).
    std::string answerConnection(std::string_view request);

    // I/O threads: a few, since a connection costs none while it waits.
    static unsigned ioThreads();

  private:
    // A route answers its request through `respond`, now or later from any thread.
    using Route = std::function<void(const HttpRequest&, HttpServer::Respond)>;
    struct Entry {
        const char* method;
        const char* path;
        Route route;
    };
    // A route whose answer is at hand (the dashboard and summary pages plug in through this).
    template <class Answer>
    static Route now(Answer answer) {
        return
            [answer](const HttpRequest& request, HttpServer::Respond respond) { respond(answer(request)); };
    }

    void route(HttpRequest request, HttpServer::Respond respond);
    void takeRecord(const HttpRequest& request, const char* channel, HttpServer::Respond respond);
    // The reply to a record once the store has answered: 503 when not stored, never a success.
    static HttpReply reply(const std::string& table, bool stored, bool opening, bool settingsRead,
                           std::string settings);
    HttpReply summary(const HttpRequest& request) const;
    // Answers the summary off the I/O loops: its queries read the whole store, and a loop waiting on
    // them would hold every other connection it serves.
    void summaryLater(const HttpRequest& request, HttpServer::Respond respond);
    HttpReply pageOrFile(const HttpRequest& request) const;

    RecordStore& store_;
    FormCheck check_;
    AdSettingsFile adSettings_;
    StaticFiles files_;
    OriginPolicy origins_;
    std::vector<Entry> routes_;
    std::unique_ptr<SummaryApi> summary_;
    // Records handed to the store and not yet answered; the server outlives none of them.
    std::mutex pendingMutex_;
    std::condition_variable settled_;
    std::size_t pending_ = 0;
    // One thread for the summary's queries (the store's reader takes one at a time anyway); joined
    // before the summary it uses goes.
    boost::asio::thread_pool queries_{1};
    std::unique_ptr<HttpServer> http_;
};

} // namespace sk::server
