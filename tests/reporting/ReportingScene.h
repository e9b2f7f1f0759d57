#pragma once
// A small game root for the reporting tests: the root controller with its settings, both senders,
// analytics and the rating prompt, on a real World whose services post to a local server.

#include "engine/core/Ref.h"
#include "engine/core/World.h"
#include "engine/services/FormBody.h"
#include "engine/services/PlatformServices.h"

#include <httplib.h>

#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace sk {

class MainControl;
class KvPrefs;
class KvStatics;
class KVInternetSend;
class KVRateUs;
class FixedDeviceFacts;
class MemoryPrefStore;

namespace test {

// A cpp-httplib server on 127.0.0.1 with a free port. Every POST is kept; the reply is set per table.
class RecordingServer {
  public:
    struct Request {
        std::string path;
        std::string contentType;
        std::string body;
        std::vector<FormBody::Field> fields;
        std::string table() const;
    };
    struct Reply {
        int status = 200;
        std::string text = "ok";
    };

    RecordingServer();
    ~RecordingServer();
    bool start();
    std::string url() const { return "http://127.0.0.1:" + std::to_string(port_); }
    void setReply(const std::string& table, Reply reply);
    std::vector<Request> requests() const;

  private:
    httplib::Server http_;
    int port_ = 0;
    std::thread thread_;
    mutable std::mutex mutex_;
    std::vector<Request> requests_;
    std::vector<std::pair<std::string, Reply>> replies_;
};

// Settings pointing at `server` (empty: reporting off) with the two agreed values.
GameSettings reportingSettings(const std::string& serverUrl);

// The services a program would give: a store (kept by the caller across runs), fixed device facts and
// a real HTTP client with short limits.
struct ReportingServices {
    explicit ReportingServices(const std::string& serverUrl);
    PlatformServices services;
    FixedDeviceFacts& device() const;
    MemoryPrefStore& store() const;
};

class ReportingScene {
  public:
    // Builds the root and runs its start-up (0.1 s after creation) unless `start` is false.
    explicit ReportingScene(PlatformServices& services, bool start = true);
    ~ReportingScene();

    World world;
    PlatformServices& services;
    Ref<MainControl> mc;
    Ref<KvPrefs> prefs;
    Ref<KvStatics> statics;
    Ref<KVInternetSend> sender;
    Ref<KVInternetSend> firstSender;
    Ref<KVRateUs> rate;

    void startUp();
    // Waits (real time, at most 5 s) until every reply is in and handled.
    bool settle();
};

// The value of the first field called `name` after the "names[]" entry naming it.
std::optional<std::string> reportedValue(const std::vector<FormBody::Field>& fields, const std::string& name);

} // namespace test
} // namespace sk
