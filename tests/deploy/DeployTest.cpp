// deploy/ as a maker runs it, on one machine: PostgreSQL, two stallkeeper-server instances and nginx
// (the site of deploy/nginx with its addresses replaced) in front. A bounded load of posts, each with a
// value of its own, with one instance killed in the middle: every acknowledged post is stored exactly
// once, an unacknowledged one at most once. The web root's caching and compression rules too.

#include "engine/services/FormBody.h"
#include "server/ReportServer.h"
#include "tests/server/ServerProcess.h"
#include "tests/server/TempPostgres.h"

#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <httplib.h>
#include <netinet/in.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <filesystem>
#include <fstream>
#include <map>
#include <mutex>
#include <regex>
#include <set>
#include <sstream>
#include <thread>

namespace sk::test {
namespace {

namespace fs = std::filesystem;

constexpr const char* nginxProgram = "/usr/sbin/nginx";
constexpr const char* brotliModule = "/usr/lib/nginx/modules/ngx_http_brotli_static_module.so";

// A file that cannot be read gives an empty string, which startNginx relies on to notice a missing
// site file.
std::string contents(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
}

// True only when a TCP connection to the loopback port succeeds, so a caller can poll it until a
// server listens.
bool accepts(int port) {
    const int fd = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(uint16_t(port));
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    const bool ok = connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
    close(fd);
    return ok;
}

// nginx in the foreground on a configuration of the test's own.
class Nginx {
  public:
    Nginx(const std::string& folder, const std::string& config) {
        pid_ = fork();
        if (pid_ == 0) {
            const std::string log = folder + "/nginx.out";
            // stdout truncates the log and stderr then appends to the same file, so both streams
            // end up in the one text that a failed start prints.
            freopen(log.c_str(), "w", stdout);
            freopen(log.c_str(), "a", stderr);
            // "daemon off;" keeps nginx's master in the forked process. Otherwise it would detach
            // and pid_ would name a process that has already ended, out of reach of the
            // destructor.
            execl(nginxProgram, nginxProgram, "-p", folder.c_str(), "-c", config.c_str(), "-g", "daemon off;",
                  static_cast<char*>(nullptr));
            _exit(126);
        }
    }
    ~Nginx() {
        if (pid_ > 0) {
            // SIGQUIT is nginx's graceful stop. Waiting for the process afterwards means nothing
            // still uses the folder when TearDown deletes it.
            kill(pid_, SIGQUIT);
            waitpid(pid_, nullptr, 0);
        }
    }
    Nginx(const Nginx&) = delete;
    Nginx& operator=(const Nginx&) = delete;

  private:
    int pid_ = -1;
};

// Names and values pair up by position, so each names[] must be followed by its own values[]. The
// probe number makes each body distinct and is the field by which the load test finds the post
// again in the database.
std::string postBody(int probe) {
    FormBody form;
    form.add("tb", "pellinor_rate_us").add("names[]", "star_count").add("values[]", "4");
    form.add("names[]", "probe").add("values[]", std::to_string(probe));
    form.add("kv[]", "31847").add("kv[]", "60592");
    return form.encoded();
}

// Builds the whole chain afresh for each test: folder, database cluster, schema, two servers, web
// root, nginx. Each step needs the ones before it, and a failed assertion in SetUp keeps the test
// body from running while TearDown still cleans up.
class Deployment : public ::testing::Test {
  protected:
    void SetUp() override {
        if (TempPostgres::binaries().empty() || !fs::exists(nginxProgram))
            GTEST_SKIP()
                << "PostgreSQL or nginx is not installed (scripts/setup installs both): case not run";
        std::string pattern = (fs::temp_directory_path() / "sk-deploy-XXXXXX").string();
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        folder = pattern;
        // nginx's workers run as an unprivileged user when the test is root: they must read the web root.
        fs::permissions(folder, fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec |
                                    fs::perms::others_read | fs::perms::others_exec);
        cluster = std::make_unique<TempPostgres>();
        ASSERT_TRUE(cluster->ok()) << cluster->why();
        database = cluster->createDatabase();
        ASSERT_FALSE(database.empty());
        // The schema as the maker applies it; the instances find it current.
        ASSERT_TRUE(cluster->sqlFile(database, SK_SOURCE_DIR "/deploy/schema.sql"));
        // Each server is asked for port 0 and its actual port is read back, since startNginx
        // writes these ports into the upstream list.
        for (int i = 0; i < 2; ++i) {
            instances.push_back(std::make_unique<ServerProcess>(
                SK_SERVER_BINARY, std::vector<std::string>{"--port", "0", "--db", cluster->url(database)},
                folder + "/server" + std::to_string(i) + ".log"));
            ASSERT_GT(instances.back()->port(), 0) << instances.back()->log();
        }
        writeWebRoot();
        startNginx();
    }
    void TearDown() override {
        // Taken down from the front to the back: nginx before the servers it forwards to, the
        // servers before their database, and the folder with their logs last. The folder name is
        // still empty when SetUp skipped or could not create it.
        nginx.reset();
        instances.clear();
        cluster.reset();
        if (!folder.empty())
            fs::remove_all(folder);
    }

    void writeWebRoot() {
        fs::create_directories(folder + "/web");
        std::ofstream(folder + "/web/index.html") << "<html>game</html>";
        // The three variants hold different plain text instead of real compressed data, so the
        // body of a response alone tells which file was served.
        std::ofstream(folder + "/web/game.0123456789abcdef.wasm") << "plain wasm";
        std::ofstream(folder + "/web/game.0123456789abcdef.wasm.gz") << "gzip wasm";
        std::ofstream(folder + "/web/game.0123456789abcdef.wasm.br") << "brotli wasm";
        // The file has to exist, so that a 404 comes from the site's rules and not from a missing
        // file.
        std::ofstream(folder + "/web/.env") << "secret";
    }

    void startNginx() {
        port = TempPostgres::freePort();
        std::string site = contents(SK_SOURCE_DIR "/deploy/nginx/stallkeeper.conf");
        ASSERT_FALSE(site.empty());
        std::string upstreams;
        for (const auto& instance : instances)
            upstreams += "server 127.0.0.1:" + std::to_string(instance->port()) + ";\n";
        // Replaces a whole run of server lines at once, so however many the site lists, exactly
        // the test's instances remain. These replacements depend on the wording of the site file:
        // a pattern that no longer matches changes nothing and reports nothing.
        site = std::regex_replace(site, std::regex(R"((server 127\.0\.0\.1:\d+;\s*)+)"), upstreams);
        site = std::regex_replace(site, std::regex(R"(listen 80;)"),
                                  "listen 127.0.0.1:" + std::to_string(port) + ";");
        site =
            std::regex_replace(site, std::regex(R"(root /srv/stallkeeper/web;)"), "root " + folder + "/web;");
        site = std::regex_replace(site, std::regex(R"(/etc/nginx/stallkeeper-proxy\.conf)"),
                                  SK_SOURCE_DIR "/deploy/nginx/stallkeeper-proxy.conf");
        std::ofstream(folder + "/site.conf") << site;
        // Every path nginx writes to is moved into the test's folder, so it needs no rights to the
        // system's own directories. load_module comes first because nginx refuses it after the
        // events block; without the module file the line is left out and the cases below expect
        // gzip instead of brotli.
        std::ofstream(folder + "/nginx.conf")
            << (fs::exists(brotliModule) ? std::string("load_module ") + brotliModule + ";\n" : "")
            << "worker_processes 1;\npid " << folder << "/nginx.pid;\nerror_log " << folder << "/error.log;\n"
            << "events { worker_connections 512; }\nhttp {\n  include /etc/nginx/mime.types;\n"
            << "  default_type application/octet-stream;\n  access_log off;\n"
            << "  client_body_temp_path " << folder << "/body;\n  proxy_temp_path " << folder << "/proxy;\n"
            << "  fastcgi_temp_path " << folder << "/fastcgi;\n  uwsgi_temp_path " << folder << "/uwsgi;\n"
            << "  scgi_temp_path " << folder << "/scgi;\n  include " << folder << "/site.conf;\n}\n";
        nginx = std::make_unique<Nginx>(folder, folder + "/nginx.conf");
        // Polls every 20 ms for at most ten seconds; on failure the assertion prints nginx's own
        // logs.
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (!accepts(port) && std::chrono::steady_clock::now() < deadline)
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        ASSERT_TRUE(accepts(port)) << contents(folder + "/error.log") << contents(folder + "/nginx.out");
    }

    std::string folder;
    std::unique_ptr<TempPostgres> cluster;
    std::string database;
    // The load test kills the one at index 0 and leaves the other to carry on.
    std::vector<std::unique_ptr<ServerProcess>> instances;
    std::unique_ptr<Nginx> nginx;
    int port = 0;
};

TEST_F(Deployment, AnInstanceKilledUnderLoadLosesNoAcknowledgedPostAndStoresNoneTwice) {
    // 8 threads of 50 posts make 400 probes, numbered 0 to 399 without overlap: thread 3 at i = 7
    // sends 3 * 50 + 7 = 157.
    constexpr int threads = 8, each = 50;
    std::mutex mutex;
    std::set<std::string> acknowledged;
    std::atomic<int> answered{0};
    std::atomic<int> acknowledgedAfterKill{0};
    std::atomic<bool> killed{false};
    std::vector<std::thread> posters;
    for (int t = 0; t < threads; ++t)
        posters.emplace_back([&, t] {
            httplib::Client client("127.0.0.1", port);
            client.set_connection_timeout(2);
            client.set_read_timeout(10);
            for (int i = 0; i < each; ++i) {
                const int probe = t * each + i;
                // Read before the post is sent, so a true value means the whole request took place
                // after the kill call had returned.
                const bool after = killed;
                const auto res = client.Post(sk::server::ReportServer::livePath, postBody(probe),
                                             "application/x-www-form-urlencoded");
                // A timeout, a broken connection or another status leaves the post unacknowledged.
                // It is not sent again here, and it may or may not have been stored.
                if (res && res->status == 200) {
                    std::lock_guard lock(mutex);
                    acknowledged.insert(std::to_string(probe));
                    acknowledgedAfterKill += after;
                }
                // Counts failed posts as well, so the wait below ends even when nothing is
                // acknowledged.
                ++answered;
            }
        });
    // 400 / 3 is 133, so the kill comes with up to 267 posts still to be answered.
    while (answered < threads * each / 3)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    instances[0]->kill();
    killed = true;
    // After the joins no other thread touches the set, so it is read below without the mutex.
    for (auto& p : posters)
        p.join();

    // Without this the test could pass with all its acknowledged posts sent before the kill.
    EXPECT_GT(acknowledgedAfterKill, 0) << "the other instance took the posts after the kill";
    std::string out;
    ASSERT_TRUE(cluster->sql(
        database, "SELECT fields::json ->> 'probe', count(*) FROM records GROUP BY 1 ORDER BY 1", out))
        << out;
    std::map<std::string, int> stored;
    std::istringstream lines(out);
    for (std::string line; std::getline(lines, line);) {
        // A row reads like "157|1": the probe as text, then how often it is stored. Probes stay
        // strings on both sides, so they compare directly.
        const size_t bar = line.find('|');
        ASSERT_NE(bar, std::string::npos) << line;
        stored[line.substr(0, bar)] = std::stoi(line.substr(bar + 1));
    }
    for (const auto& probe : acknowledged) {
        const auto found = stored.find(probe);
        EXPECT_TRUE(found != stored.end() && found->second == 1) << "acknowledged post " << probe;
    }
    // Covers the unacknowledged posts too: one may be absent from the map, but a stored one must
    // be there once.
    for (const auto& [probe, times] : stored)
        EXPECT_EQ(times, 1) << "post " << probe;
    RecordProperty("acknowledged", int(acknowledged.size()));
    RecordProperty("stored", int(stored.size()));
}

TEST_F(Deployment, TheWebRootIsServedCompressedAndCachedByName) {
    httplib::Client client("127.0.0.1", port);
    // A null body or cache means that the value is not compared. An empty encoding is compared,
    // and demands that the response carries no Content-Encoding.
    struct Case {
        const char* path;
        const char* acceptEncoding;
        int status;
        const char* body;
        const char* encoding;
        const char* cache;
    };
    const char* year = "public, max-age=31536000, immutable";
    // One name is requested with three Accept-Encoding values to show which variant wins. The name
    // with a hash may be cached for a year, while the page that is always fetched under the same
    // name must be revalidated.
    const Case cases[] = {
        {"/game.0123456789abcdef.wasm", "br, gzip", 200,
         fs::exists(brotliModule) ? "brotli wasm" : "gzip wasm", fs::exists(brotliModule) ? "br" : "gzip",
         year},
        {"/game.0123456789abcdef.wasm", "gzip", 200, "gzip wasm", "gzip", year},
        {"/game.0123456789abcdef.wasm", "", 200, "plain wasm", "", year},
        {"/", "gzip", 200, "<html>game</html>", "", "no-cache"},
        {"/index.html", "", 200, "<html>game</html>", "", "no-cache"},
        {"/.env", "", 404, nullptr, "", nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.path) + " with " + c.acceptEncoding);
        httplib::Headers headers;
        if (*c.acceptEncoding)
            headers.emplace("Accept-Encoding", c.acceptEncoding);
        client.set_decompress(false);
        const auto res = client.Get(c.path, headers);
        ASSERT_TRUE(res);
        EXPECT_EQ(res->status, c.status);
        if (c.body) {
            EXPECT_EQ(res->body, c.body);
        }
        EXPECT_EQ(res->get_header_value("Content-Encoding"), c.encoding);
        if (c.cache) {
            EXPECT_EQ(res->get_header_value("Cache-Control"), c.cache);
        }
        // A compressed answer must name the header it depends on, or a shared cache could give it
        // to a client that cannot unpack it.
        if (*c.encoding) {
            EXPECT_EQ(res->get_header_value("Vary"), "Accept-Encoding");
        }
        // Checked for every case, including the 404, whose body is not compared otherwise.
        EXPECT_EQ(res->body.find("secret"), std::string::npos);
    }
}

} // namespace
} // namespace sk::test
