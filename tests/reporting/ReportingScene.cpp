/*
 * Gives the reporting tests a loopback HTTP server that keeps what it receives, and a small scene
 * of the game's own components on in-memory store and device services. A record goes from a
 * component through the curl client to the server's handler, which parses the form, picks a reply
 * and stores the request for the test to read. The server must be started before its address goes
 * into the settings. Tests call settle() before reading requests(), since sending runs alongside
 * the scene. The handler runs on the server's threads, so a mutex guards the requests and replies.
 */
#include "ReportingScene.h"

#include "engine/backends/curl/CurlHttpClient.h"
#include "engine/core/SceneNode.h"
#include "engine/services/FixedDeviceFacts.h"
#include "engine/services/HttpPump.h"
#include "engine/services/MemoryPrefStore.h"
#include "flow/MainControl.h"
#include "prefabs/RatePrefab.h"
#include "services/KVInternetSend.h"
#include "services/KVRateUs.h"
#include "services/KvPrefs.h"
#include "services/KvStatics.h"

#include <chrono>

namespace sk::test {

// The first field named "tb" decides; a request without one counts as table "".
std::string RecordingServer::Request::table() const {
    for (const auto& [name, value] : fields)
        if (name == "tb")
            return value;
    return "";
}

RecordingServer::RecordingServer() {
    http_.Post(".*", [this](const httplib::Request& req, httplib::Response& res) {
        Request r;
        r.path = req.path;
        r.contentType = req.get_header_value("Content-Type");
        r.body = req.body;
        // A body that does not parse as a form is still recorded, with its raw text and no fields.
        if (auto fields = FormBody::parse(req.body))
            r.fields = std::move(*fields);
        Reply reply;
        {
            std::lock_guard lock(mutex_);
            // The loop runs on after a match, so the last reply set for a table wins. With none
            // set, the default Reply is sent.
            for (const auto& [table, given] : replies_)
                if (table == r.table())
                    reply = given;
            // Stored before the response goes out, so a test that has seen the reply will find the
            // request. The move comes last because table() still reads the fields above.
            requests_.push_back(std::move(r));
        }
        res.status = reply.status;
        res.set_content(reply.text, "text/plain");
    });
}

RecordingServer::~RecordingServer() {
    // stop() makes the listening call return so that the join can finish; the thread must be gone
    // before the members it uses. It is not joinable if start() never launched it.
    http_.stop();
    if (thread_.joinable())
        thread_.join();
}

bool RecordingServer::start() {
    // Binding happens here and not on the thread, so the port is known as soon as start() returns.
    port_ = http_.bind_to_any_port("127.0.0.1");
    if (port_ <= 0)
        return false;
    thread_ = std::thread([this] { http_.listen_after_bind(); });
    // Startup of the server's own thread, not a timing of the game.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (!http_.is_running() && std::chrono::steady_clock::now() < deadline)
        std::this_thread::yield();
    return http_.is_running();
}

void RecordingServer::setReply(const std::string& table, Reply reply) {
    std::lock_guard lock(mutex_);
    replies_.emplace_back(table, std::move(reply));
}

std::vector<RecordingServer::Request> RecordingServer::requests() const {
    std::lock_guard lock(mutex_);
    // Returns a copy made under the lock, so the caller can walk it while more requests arrive.
    return requests_;
}

GameSettings reportingSettings(const std::string& serverUrl) {
    GameSettings s;
    s.serverUrl = serverUrl;
    s.formValues = {"31847", "60592"};
    s.appId = "org.stallkeeper.test";
    return s;
}

ReportingServices::ReportingServices(const std::string& serverUrl) {
    services.store = std::make_unique<MemoryPrefStore>();
    services.device = std::make_unique<FixedDeviceFacts>();
    HttpClient::Limits limits;
    // A request that gets no answer fails after these limits instead of hanging the test.
    limits.connectTimeoutMs = 2000;
    limits.totalTimeoutMs = 5000;
    services.http = std::make_shared<CurlHttpClient>(limits);
    services.settings = reportingSettings(serverUrl);
}

FixedDeviceFacts& ReportingServices::device() const {
    // The cast holds only while the service is the type the constructor put there; the same goes
    // for store().
    return static_cast<FixedDeviceFacts&>(*services.device);
}

MemoryPrefStore& ReportingServices::store() const {
    return static_cast<MemoryPrefStore&>(*services.store);
}

ReportingScene::ReportingScene(PlatformServices& services_, bool start) : services(services_) {
    // Without an HTTP client there is no pump, and settle() returns false.
    if (services.http)
        world.addSubsystem(std::make_unique<HttpPump>(services.http));
    SceneNode& root = world.createNode("Game");
    auto& m = root.addComponent<MainControl>();
    m.services = &services;
    mc = m;
    prefs = root.addComponent<KvPrefs>();
    statics = root.addComponent<KvStatics>();
    m.kVInternetSend = world.createNode("InternetSend", &root).addComponent<KVInternetSend>();
    m.kVInternetSendFirstSetting =
        world.createNode("InternetSendFirstSetting", &root).addComponent<KVInternetSend>();
    sender = m.kVInternetSend;
    firstSender = m.kVInternetSendFirstSetting;
    SceneNode& hud = world.createNode("HUD");
    KVRateUs& r = RatePrefab::build(world, hud, root);
    r.mc = m;
    m.kVRateUs = r;
    rate = r;
    // Everything is wired before the world first advances. Passing false lets a test change the
    // scene before that.
    if (start)
        startUp();
}

ReportingScene::~ReportingScene() {
    // No reply may reach a scene that is going.
    if (services.http)
        services.http->cancelAll();
}

void ReportingScene::startUp() {
    world.advance(0.2);
}

bool ReportingScene::settle() {
    return services.http && services.http->settle(5000);
}

std::optional<std::string> reportedValue(const std::vector<FormBody::Field>& fields,
                                         const std::string& name) {
    // A value belongs to the name directly before it: names[]=star_count followed by values[]=5
    // gives "5". Writing the bound as i + 1 keeps an empty list from underflowing.
    for (size_t i = 0; i + 1 < fields.size(); ++i)
        if (fields[i].first == "names[]" && fields[i].second == name && fields[i + 1].first == "values[]")
            return fields[i + 1].second;
    return std::nullopt;
}

} // namespace sk::test
