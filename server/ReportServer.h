#pragma once
// The maker's server: takes the game's records at the report paths, stores them, answers the opening
// record with the ad settings, and serves the web build on the same origin.

#include "server/AdSettingsFile.h"
#include "server/FormCheck.h"
#include "server/RecordStore.h"
#include "server/StaticFiles.h"
#include "server/SummaryApi.h"

#include <memory>
#include <string>
#include <string_view>

namespace sk::server {

class HttpServer;

class ReportServer {
  public:
    static constexpr const char* livePath = "/appss/index.php/app/kv_data/add/";
    static constexpr const char* developmentPath = "/vormelt/index.php/app/kv_data/add/";

    ReportServer(RecordStore& store, FormCheck check, AdSettingsFile adSettings, StaticFiles files);
    ~ReportServer();
    ReportServer(const ReportServer&) = delete;
    ReportServer& operator=(const ReportServer&) = delete;

    // Answers /api/summary for requests that carry `token` (none: the API answers 404). Before serve().
    void enableSummary(std::string token);

    // Binds `host`; port 0 takes a free one. The bound port, or -1 when binding failed.
    int bind(const std::string& host, int port);
    // Serves until stop() (from another thread). False when it could not serve.
    bool serve();
    void stop();
    bool isRunning() const;

    // The bytes answered to a client that sent `request` on one connection and then closed its side:
    // the same parsing, routing and checks as when serving, without a socket (the fuzz target's way in).
    std::string answerConnection(std::string_view request);

  private:
    void routes();

    RecordStore& store_;
    FormCheck check_;
    AdSettingsFile adSettings_;
    StaticFiles files_;
    std::unique_ptr<SummaryApi> summary_;
    std::unique_ptr<HttpServer> http_;
};

} // namespace sk::server
