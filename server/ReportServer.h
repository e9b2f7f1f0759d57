#pragma once
// The maker's server: takes the game's records at the report paths, stores them, answers the opening
// record with the ad settings, and serves the web build on the same origin.

#include "server/AdSettingsFile.h"
#include "server/FormCheck.h"
#include "server/RecordStore.h"
#include "server/StaticFiles.h"

#include <memory>
#include <string>

namespace httplib {
class Server;
}

namespace sk::server {

class ReportServer {
  public:
    static constexpr const char* livePath = "/appss/index.php/app/kv_data/add/";
    static constexpr const char* developmentPath = "/vormelt/index.php/app/kv_data/add/";

    ReportServer(RecordStore& store, FormCheck check, AdSettingsFile adSettings, StaticFiles files);
    ~ReportServer();
    ReportServer(const ReportServer&) = delete;
    ReportServer& operator=(const ReportServer&) = delete;

    // Binds `host`; port 0 takes a free one. The bound port, or -1 when binding failed.
    int bind(const std::string& host, int port);
    // Serves until stop() (from another thread). False when it could not serve.
    bool serve();
    void stop();
    bool isRunning() const;

  private:
    void routes();

    RecordStore& store_;
    FormCheck check_;
    AdSettingsFile adSettings_;
    StaticFiles files_;
    std::unique_ptr<httplib::Server> http_;
};

} // namespace sk::server
