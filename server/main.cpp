// stallkeeper-server: the maker's end of the game's reporting, and the web build's host.

#include "engine/backends/native/ProcessSwitches.h"
#include "engine/core/EscapedText.h"
#include "engine/core/Log.h"
#include "engine/services/GameSettings.h"
#include "server/ReportServer.h"
#include "server/ServerOptions.h"

#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <pthread.h>
#include <sys/resource.h>
#include <thread>

using namespace sk;
using namespace sk::server;

namespace {

int report(const ServerOptions& options) {
    std::string error;
    const std::string path = options.db.rfind("sqlite:", 0) == 0 ? options.db.substr(7) : options.db;
    if (!RecordStore::isPostgres(options.db) && !std::filesystem::exists(path)) {
        std::cerr << "stallkeeper-server report: no records database at " << EscapedText::escaped(path)
                  << "\n";
        return 1;
    }
    // Read-only: the report changes nothing in the database, not even its journal mode.
    auto store = RecordStore::open(options.db, false, error);
    if (!store || !store->report(std::cout, options.last, error)) {
        std::cerr << "stallkeeper-server report: " << EscapedText::escaped(error) << "\n";
        return 1;
    }
    return 0;
}

// Each connection holds a descriptor; the soft limit (often 1,024) would refuse clients long before
// memory runs short.
void raiseOpenFileLimit() {
    rlimit limit{};
    if (getrlimit(RLIMIT_NOFILE, &limit) == 0 && limit.rlim_cur < limit.rlim_max) {
        limit.rlim_cur = limit.rlim_max;
        setrlimit(RLIMIT_NOFILE, &limit);
    }
}

int serve(const ServerOptions& options) {
    const GameSettings settings = GameSettings::load(options.settings, "");
    if (!settings.formValuesUsable()) {
        std::cerr << "stallkeeper-server: " << options.settings << " gives no usable formValues\n";
        return 2;
    }
    AdSettingsFile adSettings(options.adSettings);
    std::string record;
    std::string error;
    if (!adSettings.read(record, error)) {
        std::cerr << "stallkeeper-server: " << error << "\n";
        return 2;
    }
    std::vector<std::string> allowed = options.allowOrigins;
    if (!ServerOptions::settingsOrigins(options.settings, allowed, error)) {
        std::cerr << "stallkeeper-server: " << error << "\n";
        return 2;
    }
    // Ctrl+C and a terminate request stop the server from a thread of its own: stopping is not safe
    // inside a signal handler. Blocked before the store starts its writer thread, which inherits the
    // mask (else a terminate request could end the process there, without a clean stop).
    sigset_t stopSignals;
    sigemptyset(&stopSignals);
    sigaddset(&stopSignals, SIGINT);
    sigaddset(&stopSignals, SIGTERM);
    pthread_sigmask(SIG_BLOCK, &stopSignals, nullptr);
    auto store = RecordStore::open(options.db, true, error);
    if (!store) {
        std::cerr << "stallkeeper-server: " << error << "\n";
        return 2;
    }
    raiseOpenFileLimit();

    HttpLimits limits;
    limits.headerDeadline = std::chrono::milliseconds(options.headerDeadlineMs);
    limits.bodyDeadline = std::chrono::milliseconds(options.bodyDeadlineMs);
    ReportServer server(*store, FormCheck(settings.formValues), std::move(adSettings),
                        StaticFiles(options.webRoot), OriginPolicy(allowed), limits);
    const char* token = std::getenv(SummaryApi::tokenSetting);
    if (token && *token)
        server.enableSummary(token);
    else
        std::cerr << "stallkeeper-server: no " << SummaryApi::tokenSetting
                  << " set: the dashboard and /api/summary are off\n";
    const int port = server.bind(options.host, options.port);
    if (port < 0) {
        std::cerr << "stallkeeper-server: cannot listen on " << options.host << ":" << options.port << "\n";
        return 2;
    }
    std::thread waiter([&] {
        int signal = 0;
        sigwait(&stopSignals, &signal);
        server.stop();
    });
    std::cout << "stallkeeper-server: listening on http://" << options.host << ":" << port << "/ (records in "
              << RecordStore::shown(options.db)
              << (options.webRoot.empty() ? "" : ", web build from " + options.webRoot) << ")" << std::endl;
    const bool served = server.serve();
    // Wake the waiter when serving ended on its own.
    pthread_kill(waiter.native_handle(), SIGTERM);
    waiter.join();
    return served ? 0 : 2;
}

} // namespace

int main(int argc, char** argv) {
    ProcessSwitches::setUp();
    Log::setConsole(false);
    ServerOptions options;
    std::string error;
    if (!ServerOptions::parse(std::vector<std::string>(argv + 1, argv + argc), options, error)) {
        std::cerr << "stallkeeper-server: " << error << "\n" << ServerOptions::usage();
        return 2;
    }
    if (options.help) {
        std::cout << ServerOptions::usage();
        return 0;
    }
    if (options.db.empty()) {
        std::string note;
        options.db = ServerOptions::defaultDatabase(!options.report, note);
        if (!note.empty())
            std::cerr << note << "\n";
    }
    if (options.adSettings.empty())
        options.adSettings = SK_SOURCE_DIR "/server/ad-settings.json";
    if (options.settings.empty())
        options.settings = SK_SOURCE_DIR "/config/settings.json";
    return options.report ? report(options) : serve(options);
}
