// The server's HTTP as hostile, slow and ordinary clients meet it on a socket: the body cap on a
// chunked stream, the header and body deadlines, keep-alive, the Origin check, byte ranges,
// precompressed and cached files, and whole log lines.

#include "engine/services/FormBody.h"
#include "server/ReportServer.h"

#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <httplib.h>
#include <netinet/in.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sqlite3.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <regex>
#include <sstream>
#include <thread>

// Drives a report server over loopback sockets and checks the status, headers, body and stored
// records that come of each request. The fixture lays out a scratch folder, and start() runs a
// server on its store in a thread. Tests then talk through Client, which controls the raw bytes
// and their timing, or through get(), which leaves the HTTP to httplib. Two tests put a HeldStore
// behind a server of their own, so a commit or a read stays pending until release(). The last test
// runs the built program as a child process and reads its log from a file.
extern char** environ;

namespace sk::server {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

// The servers built here get these through FormCheck and record() sends both, so a post made with
// record() passes that check. The log test also spells them out by hand in one raw body, so a
// change here must be made there too.
const std::array<std::string, 2> agreed{"31847", "60592"};

// Each field adds one names[] and one values[] entry in the same step, so the two lists stay
// paired by position.
std::string record(std::string_view table, std::vector<std::pair<std::string, std::string>> fields = {}) {
    FormBody form;
    form.add("tb", table);
    for (const auto& [name, value] : fields)
        form.add("names[]", name).add("values[]", value);
    form.add("kv[]", agreed[0]).add("kv[]", agreed[1]);
    return form.encoded();
}

// Content-Length follows extraHeaders directly, so each extra header must bring its own \r\n.
std::string postRequest(const std::string& body, const std::string& extraHeaders = "") {
    return std::string("POST ") + ReportServer::livePath +
           " HTTP/1.1\r\nHost: 127.0.0.1\r\nContent-Type: application/x-www-form-urlencoded\r\n" +
           extraHeaders + "Content-Length: " + std::to_string(body.size()) + "\r\n\r\n" + body;
}

// A client socket on 127.0.0.1:port, closed when it goes.
class Client {
  public:
    // A failed connect does not throw; it only leaves connected_ false, for the test to assert on.
    explicit Client(int port) : fd_(socket(AF_INET, SOCK_STREAM, 0)) {
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_port = htons(uint16_t(port));
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        connected_ = connect(fd_, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
    }
    ~Client() { close(fd_); }
    // The destructor closes fd_, so a copy would close the same descriptor a second time.
    Client(const Client&) = delete;
    Client& operator=(const Client&) = delete;

    bool connected() const { return connected_; }
    bool send(std::string_view bytes) {
        // MSG_NOSIGNAL turns a write to a connection the server has cut into a plain failure;
        // without it SIGPIPE would end the whole test process. A partial write counts as failure
        // too.
        return ::send(fd_, bytes.data(), bytes.size(), MSG_NOSIGNAL) == ssize_t(bytes.size());
    }
    // One reply: its headers and as many body bytes as its Content-Length says; "" when the server
    // closed or sent nothing within `wait`.
    std::string reply(std::chrono::milliseconds wait = 5000ms) {
        // The deadline is fixed once, so a reply that trickles in over many reads still gets no
        // more than `wait` in total.
        const auto until = std::chrono::steady_clock::now() + wait;
        for (;;) {
            // Bytes already held are tried before the socket is read, so a second reply that
            // arrived together with the first is returned without waiting.
            const std::size_t end = pending_.find("\r\n\r\n");
            if (end != std::string::npos) {
                std::smatch length;
                const std::string head = pending_.substr(0, end);
                // A head without Content-Length counts as having no body, so a bare 100 Continue
                // is complete at its blank line.
                const std::size_t body = std::regex_search(head, length, std::regex("Content-Length: (\\d+)"))
                                             ? std::stoul(length[1])
                                             : 0;
                // With the blank line at offset 90 and a Content-Length of 2, the reply is whole
                // once 90 + 4 + 2 = 96 bytes are held.
                if (pending_.size() >= end + 4 + body) {
                    std::string whole = pending_.substr(0, end + 4 + body);
                    // Only this reply is removed; what follows it belongs to the next call.
                    pending_.erase(0, whole.size());
                    return whole;
                }
            }
            // On a timeout the partial bytes stay in pending_, so a later call can still complete
            // the reply.
            if (!readSome(until))
                return {};
        }
    }
    // Whether the server closed the connection within `wait` (what it still sent is dropped).
    bool closedWithin(std::chrono::milliseconds wait) {
        const auto until = std::chrono::steady_clock::now() + wait;
        // The loop ends on a close or when time runs out, and closed_ tells the two apart. Bytes
        // read meanwhile collect in pending_, where unread() shows whether the server said
        // anything before it closed.
        while (readSome(until)) {
        }
        return closed_;
    }
    const std::string& unread() const { return pending_; }

  private:
    // Waits for one read's worth of bytes and returns true only if some were added to pending_. A
    // timeout and a closed connection both give false, but only the latter sets closed_.
    bool readSome(std::chrono::steady_clock::time_point until) {
        const auto left =
            std::chrono::duration_cast<std::chrono::milliseconds>(until - std::chrono::steady_clock::now());
        pollfd ready = {fd_, POLLIN, 0};
        // A deadline already past becomes a timeout of 0, so reply(0ms) still picks up what has
        // arrived. A negative timeout would make poll wait without end.
        if (poll(&ready, 1, int(std::max<long>(0, left.count()))) <= 0)
            return false;
        char buf[8192];
        const ssize_t n = recv(fd_, buf, sizeof buf, 0);
        // Zero is an orderly close and a negative result an error such as a reset; both count as
        // the server having closed.
        if (n <= 0) {
            closed_ = true;
            return false;
        }
        pending_.append(buf, std::size_t(n));
        return true;
    }

    int fd_;
    bool connected_ = false;
    bool closed_ = false;
    std::string pending_;
};

int statusOf(const std::string& reply) {
    // "HTTP/1.1 " is 9 characters, so in "HTTP/1.1 413 ..." the code is the three at offset 9, and
    // 12 is the least length that holds it. An empty reply gives 0, which equals no real status.
    return reply.size() >= 12 && reply.rfind("HTTP/1.1 ", 0) == 0 ? std::stoi(reply.substr(9, 3)) : 0;
}

// A store whose commits, or reads, wait until released; it counts what it wrote.
class HeldStore : public RecordStore {
  public:
    enum class Holds { writes, reads };
    // startWriting() is called from the body, when the mutex, the gate and the flags that
    // writeBatch() uses are already initialized.
    explicit HeldStore(Holds holds = Holds::writes) : holds_(holds) { startWriting(); }
    ~HeldStore() override {
        // The gate opens first, so a writeBatch() still waiting there can finish before writing is
        // stopped. Both steps belong in this destructor, because a base destructor runs only after
        // these members are gone.
        release();
        stopWriting();
    }
    void release() {
        {
            // The flag changes under the mutex the waiters test it with, so a thread about to wait
            // cannot miss the change.
            std::lock_guard lock(mutex_);
            held_ = false;
        }
        // Wakes all waiters, since more than one call may be at the gate. The gate never shuts
        // again, so later calls pass straight through.
        gate_.notify_all();
    }
    std::size_t written() {
        std::lock_guard lock(mutex_);
        return written_;
    }
    // A read has come and waits (or waited) at the gate.
    bool reading() {
        std::lock_guard lock(mutex_);
        return reading_;
    }

    // Fails even after release(), so a test using Holds::reads can rely on when the read ends but
    // not on getting rows from it.
    bool select(const std::string&, const std::vector<std::string>&, Rows&,
                std::string& error) const override {
        if (holds_ == Holds::reads) {
            std::unique_lock lock(mutex_);
            // Set under the lock just before the wait, so once reading() returns true the call is
            // known to have reached the gate.
            reading_ = true;
            gate_.wait(lock, [this] { return !held_; });
        }
        error = "not readable";
        return false;
    }
    std::string fieldSql(std::string_view, std::string_view) const override { return "NULL"; }
    std::string integerSql(const std::string&) const override { return "NULL"; }

  protected:
    // The count grows only after the gate opens, so written() stays 0 while commits are held.
    // Waiting gives up the mutex, which lets release() and written() take it meanwhile. With
    // Holds::reads a batch goes through at once.
    bool writeBatch(const std::vector<NewRecord>& batch) override {
        std::unique_lock lock(mutex_);
        if (holds_ == Holds::writes)
            gate_.wait(lock, [this] { return !held_; });
        written_ += batch.size();
        return true;
    }

  private:
    const Holds holds_;
    // Mutable, like the gate and reading_, because select() is const and still has to lock, wait
    // and leave its mark.
    mutable std::mutex mutex_;
    mutable std::condition_variable gate_;
    bool held_ = true;
    mutable bool reading_ = false;
    std::size_t written_ = 0;
};

// A scratch folder with a records database and a small web build; the server on a free port.
class HttpTransportTest : public ::testing::Test {
  protected:
    void SetUp() override {
        std::string pattern = (fs::temp_directory_path() / "sk-http-XXXXXX").string();
        // mkdtemp replaces the X's in place, so it needs the string's own writable buffer, and the
        // folder's name is known only afterwards.
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        folder = pattern;
        write("ad-settings.json", R"({"settingNumber": 11})");
        fs::create_directories(folder + "/web/.git");
        fs::create_directories(folder + "/web/sub");
        write("web/index.html", "<html>game</html>");
        write("web/.env", "secret=1");
        write("web/.git/config", "[core]");
        write("web/sub/.hidden", "hidden");
        // The plain file and its two copies hold different text that is not really compressed, so
        // the body alone shows which one was sent.
        write("web/stallkeeper.0123456789abcdef.wasm", "the plain wasm");
        write("web/stallkeeper.0123456789abcdef.wasm.br", "brotli bytes");
        write("web/stallkeeper.0123456789abcdef.wasm.gz", "gzip bytes");
        // Has a gzip copy but no brotli one, for the case where the client accepts an encoding the
        // server does not hold.
        write("web/files.json", R"(["stallkeeper.0123456789abcdef.wasm"])");
        write("web/files.json.gz", "gzipped list");
        // Each character equals its own offset, so the bytes of a range can be read straight off
        // the expected body.
        write("web/digits.txt", "0123456789");
        std::string error;
        store = RecordStore::open(folder + "/records.db", true, error);
        ASSERT_TRUE(store) << error;
    }
    // The order matters: the thread is inside serve() until the server is stopped, the server must
    // outlive that thread, and it refers to the store, so the store goes after it. The folder with
    // the open database is removed last. Tests that run a server of their own leave both checks
    // false.
    void TearDown() override {
        if (server)
            server->stop();
        if (thread.joinable())
            thread.join();
        server.reset();
        store.reset();
        fs::remove_all(folder);
    }

    void write(const std::string& name, const std::string& text) {
        std::ofstream(folder + "/" + name, std::ios::binary) << text;
    }

    // Port 0 lets the system choose a free port, so `port` is valid only after this call; a test
    // that needs the port in a header or an origin must start the server first.
    void start(HttpLimits limits = {}, OriginPolicy origins = {}, bool webRoot = true) {
        server = std::make_unique<ReportServer>(
            *store, FormCheck(agreed), AdSettingsFile(folder + "/ad-settings.json"),
            StaticFiles(webRoot ? folder + "/web" : ""), std::move(origins), limits);
        port = server->bind("127.0.0.1", 0);
        ASSERT_GT(port, 0);
        thread = std::thread([this] { server->serve(); });
        const auto deadline = std::chrono::steady_clock::now() + 5s;
        // The server starts on another thread, so this polls for up to 5 s before the test may
        // rely on it.
        while (!server->isRunning() && std::chrono::steady_clock::now() < deadline)
            std::this_thread::sleep_for(1ms);
        ASSERT_TRUE(server->isRunning());
    }

    // Asks for far more records than a test here posts, so the size is the full count.
    std::size_t stored() const { return store->last(100000).size(); }

    // Each call uses a new client and so its own connection. Decompression is off because the
    // tests compare the bytes as sent, and the fixture's compressed copies would not decode.
    httplib::Result get(const std::string& path, const httplib::Headers& headers = {}) {
        httplib::Client client("127.0.0.1", port);
        client.set_decompress(false);
        return client.Get(path, headers);
    }

    std::string folder;
    // Declared before the server so that it also outlives it when the members are destroyed.
    std::unique_ptr<RecordStore> store;
    std::unique_ptr<ReportServer> server;
    std::thread thread;
    int port = 0;
};

TEST_F(HttpTransportTest, AChunkedBodyPastTheCapIsRefusedAsItArrivesNotReadWhole) {
    start();
    Client client(port);
    ASSERT_TRUE(client.connected());
    ASSERT_TRUE(client.send(std::string("POST ") + ReportServer::livePath +
                            " HTTP/1.1\r\nHost: x\r\nContent-Type: application/x-www-form-urlencoded\r\n"
                            "Transfer-Encoding: chunked\r\n\r\n"));
    // 4 KB chunks until the server answers; it must do so long before 64 MB, and then cut the stream.
    const std::string chunk = "1000\r\n" + std::string(4096, 'a') + "\r\n";
    // Counts the bytes the kernel accepted from this side, which can run ahead of what the server
    // has read.
    std::size_t sent = 0;
    std::string reply;
    while (sent < (64u << 20) && client.send(chunk)) {
        sent += chunk.size();
        // A chunk is 4104 bytes on the wire: 6 for the hex size line, 4096 of data and 2 for the
        // line end. The test thus looks for an answer every 64 chunks, or 262656 bytes, and does
        // so without waiting.
        if (sent % (64 * chunk.size()) == 0 && !(reply = client.reply(0ms)).empty())
            break;
    }
    // The loop also ends when a send fails, and the server's answer may still be waiting to be
    // read then.
    if (reply.empty())
        reply = client.reply();
    EXPECT_EQ(statusOf(reply), 413) << reply;
    EXPECT_NE(reply.find("Connection: close"), std::string::npos);
    // The bound leaves room for bytes lying in socket buffers and for those sent between two
    // looks.
    EXPECT_LT(sent, std::size_t(16u << 20)) << "the server read on well past its cap";
    // Whatever the client goes on sending, the connection is cut.
    bool cut = false;
    for (std::size_t more = 0; more < (64u << 20) && !cut; more += chunk.size())
        cut = !client.send(chunk);
    // The cut may show up as a failed send or, if all the sends went through, as a close seen
    // while reading.
    EXPECT_TRUE(cut || client.closedWithin(3s));
    EXPECT_EQ(stored(), 0u);
}

TEST_F(HttpTransportTest, ARequestSlowerThanItsDeadlinesIsClosedUnanswered) {
    HttpLimits limits;
    // Both deadlines are far below the 5 s the client waits, so a close within that time comes
    // from them and not from the test giving up.
    limits.headerDeadline = 300ms;
    limits.bodyDeadline = 300ms;
    start(limits);
    struct Case {
        const char* name;
        std::string sent;
    };
    // The cases stop at different points: inside the headers, before the first byte, inside a body
    // of declared length, and after one complete 4-byte chunk without the zero-length chunk that
    // would end the stream.
    const Case cases[] = {
        {"headers never finished", "GET /index.html HTTP/1.1\r\nHost: x\r\n"},
        {"nothing sent at all", ""},
        {"body short of its length", postRequest(record("pellinor_rate_us")).substr(0, 150)},
        {"chunked body never ended",
         std::string("POST ") + ReportServer::livePath +
             " HTTP/1.1\r\nHost: x\r\nTransfer-Encoding: chunked\r\nContent-Type: "
             "application/x-www-form-urlencoded\r\n\r\n4\r\ntb=p\r\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Client client(port);
        ASSERT_TRUE(client.connected());
        ASSERT_TRUE(c.sent.empty() || client.send(c.sent));
        EXPECT_TRUE(client.closedWithin(5s));
        // No bytes at all may precede the close, not even an error status.
        EXPECT_EQ(client.unread(), "");
    }
    // A kept-alive connection gets a fresh header deadline after each reply, and loses it when idle.
    Client client(port);
    ASSERT_TRUE(client.send("GET /index.html HTTP/1.1\r\nHost: x\r\n\r\n"));
    EXPECT_EQ(statusOf(client.reply()), 200);
    EXPECT_TRUE(client.closedWithin(5s));
    EXPECT_EQ(stored(), 0u);
}

TEST_F(HttpTransportTest, SeveralPostsOnOneKeptAliveConnection) {
    start();
    Client client(port);
    ASSERT_TRUE(client.connected());
    for (int i = 0; i < 5; ++i) {
        SCOPED_TRACE(i);
        ASSERT_TRUE(
            client.send(postRequest(record("pellinor_rate_us", {{"star_count", std::to_string(i)}}))));
        const std::string reply = client.reply();
        EXPECT_EQ(statusOf(reply), 200) << reply;
        EXPECT_NE(reply.find("Connection: keep-alive"), std::string::npos) << reply;
        // reply() cuts at Content-Length, so these are the last two bytes of the body and not of a
        // later reply.
        EXPECT_EQ(reply.substr(reply.size() - 2), "ok");
    }
    // Read at once without polling, which holds because a 200 is sent only after the record is
    // committed.
    EXPECT_EQ(stored(), 5u);
}

TEST_F(HttpTransportTest, AClientThatAsksBeforeSendingItsBodyIsToldToGoOnOnlyWithinTheCap) {
    start();
    const std::string body = record("pellinor_rate_us");
    const std::string headers = std::string("POST ") + ReportServer::livePath +
                                " HTTP/1.1\r\nHost: x\r\nContent-Type: application/x-www-form-urlencoded\r\n"
                                "Expect: 100-continue\r\nContent-Length: ";
    Client within(port);
    ASSERT_TRUE(within.send(headers + std::to_string(body.size()) + "\r\n\r\n"));
    // The interim reply must come before any body byte is sent, and it is compared whole, so
    // nothing else may come with it.
    EXPECT_EQ(within.reply(), "HTTP/1.1 100 Continue\r\n\r\n");
    ASSERT_TRUE(within.send(body));
    EXPECT_EQ(statusOf(within.reply()), 200);

    Client past(port);
    // Declares a million bytes and sends none, so the refusal can rest on the declared length
    // alone.
    ASSERT_TRUE(past.send(headers + "1000000\r\n\r\n"));
    EXPECT_EQ(statusOf(past.reply()), 413);
    EXPECT_EQ(stored(), 1u);
}

TEST_F(HttpTransportTest, SlowClientsDoNotKeepANormalClientWaiting) {
    start();
    std::vector<std::unique_ptr<Client>> slow;
    for (int i = 0; i < 20; ++i) {
        slow.push_back(std::make_unique<Client>(port));
        ASSERT_TRUE(slow.back()->connected());
        ASSERT_TRUE(slow.back()->send("G"));
    }
    std::atomic<bool> trickling{true};
    std::thread trickle([&] {
        // Together with the "G" already sent this makes a request line and one header, but no
        // closing blank line, so none of these requests ever completes. At one byte per 100 ms the
        // 34 bytes last about 3.4 s.
        const std::string rest = "ET /index.html HTTP/1.1\r\nHost: x\r\n";
        for (std::size_t at = 0; trickling && at < rest.size(); ++at) {
            for (auto& client : slow)
                client->send(rest.substr(at, 1));
            std::this_thread::sleep_for(100ms);
        }
    });
    httplib::Client normal("127.0.0.1", port);
    normal.set_read_timeout(5, 0);
    for (int i = 0; i < 3; ++i) {
        const auto res =
            normal.Post(ReportServer::livePath, record("pellinor_rate_us"), FormBody::contentType.data());
        ASSERT_TRUE(res) << "a normal post went unanswered while slow clients held connections";
        EXPECT_EQ(res->status, 200);
    }
    trickling = false;
    // The thread uses `slow` and `trickling` by reference, so it must end before they go.
    trickle.join();
    EXPECT_EQ(stored(), 3u);
}

TEST_F(HttpTransportTest, PostsFromAPageAreTakenOnlyFromAllowedOrigins) {
    OriginPolicy origins({"https://stallkeeper.example", "http://127.0.0.1:9000"});
    start({}, origins);
    // Built after start(), since the port is not known before.
    const std::string own = "http://127.0.0.1:" + std::to_string(port);
    struct Case {
        const char* name;
        std::string host;
        std::string origin;
        int status;
    };
    const Case cases[] = {
        {"the game's native post: no Origin", "127.0.0.1:" + std::to_string(port), "", 200},
        {"the server's own page", "127.0.0.1:" + std::to_string(port), own, 200},
        {"its own page under another name it was reached by", "localhost:" + std::to_string(port),
         "http://localhost:" + std::to_string(port), 200},
        {"the printed address, reached through a proxy", "proxy.internal", own, 200},
        {"a public origin from the settings", "127.0.0.1", "https://STALLKEEPER.example", 200},
        {"the page scripts/web serves", "127.0.0.1", "http://127.0.0.1:9000", 200},
        {"a foreign page", "127.0.0.1:" + std::to_string(port), "https://elsewhere.example", 403},
        {"a foreign page that names the server as its host", "127.0.0.1:" + std::to_string(port),
         "http://127.0.0.1:9001", 403},
        {"a sandboxed page", "127.0.0.1:" + std::to_string(port), "null", 403},
        {"the right host on another scheme", "127.0.0.1:" + std::to_string(port),
         "https://127.0.0.1:" + std::to_string(port), 403},
    };
    std::size_t accepted = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string body = record("pellinor_rate_us");
        std::string request = std::string("POST ") + ReportServer::livePath + " HTTP/1.1\r\nHost: " + c.host +
                              "\r\nContent-Type: application/x-www-form-urlencoded\r\n";
        if (!c.origin.empty())
            request += "Origin: " + c.origin + "\r\n";
        request += "Content-Length: " + std::to_string(body.size()) + "\r\n\r\n" + body;
        Client client(port);
        ASSERT_TRUE(client.send(request));
        EXPECT_EQ(statusOf(client.reply()), c.status);
        accepted += c.status == 200;
        // Compared after every case, so a refused post that was stored anyway shows up under its
        // own name.
        EXPECT_EQ(stored(), accepted);
    }
}

TEST_F(HttpTransportTest, AStoreThatFailsIsAnsweredUnavailableNeverOk) {
    start();
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open((folder + "/records.db").c_str(), &db), SQLITE_OK);
    // The table is dropped through a second connection while the server runs, so the next post
    // passes the form check and fails only at the write.
    ASSERT_EQ(sqlite3_exec(db, "DROP TABLE records", nullptr, nullptr, nullptr), SQLITE_OK);
    sqlite3_close(db);
    Client client(port);
    ASSERT_TRUE(client.send(postRequest(record("pellinor_rate_us"))));
    const std::string reply = client.reply();
    EXPECT_EQ(statusOf(reply), 503) << reply;
    EXPECT_EQ(reply.find("\r\n\r\nok"), std::string::npos);
}

TEST_F(HttpTransportTest, PostsWaitingForTheirCommitHoldNoIoThreadAndAreAnsweredAfterIt) {
    // Declared before the server that refers to it, so it is destroyed after it.
    HeldStore held;
    ReportServer waiting(held, FormCheck(agreed), AdSettingsFile(folder + "/ad-settings.json"),
                         StaticFiles(folder + "/web"));
    port = waiting.bind("127.0.0.1", 0);
    ASSERT_GT(port, 0);
    std::thread serving([&] { waiting.serve(); });
    // More posts waiting on the store than there are I/O threads.
    const std::size_t posts = 2 * ReportServer::ioThreads() + 1;
    std::vector<std::unique_ptr<Client>> clients;
    for (std::size_t i = 0; i < posts; ++i) {
        clients.push_back(std::make_unique<Client>(port));
        ASSERT_TRUE(clients.back()->send(postRequest(record("pellinor_rate_us"))));
    }
    for (auto& client : clients)
        EXPECT_EQ(client->reply(100ms), "") << "answered before its batch committed";
    Client page(port);
    ASSERT_TRUE(page.send("GET /digits.txt HTTP/1.1\r\nHost: x\r\n\r\n"));
    // Must succeed while every post is still held, so it comes before release().
    EXPECT_EQ(statusOf(page.reply(2000ms)), 200);
    held.release();
    for (auto& client : clients) {
        const std::string reply = client->reply();
        EXPECT_EQ(statusOf(reply), 200) << reply;
        EXPECT_NE(reply.find("\r\n\r\nok"), std::string::npos);
    }
    // Each post was written exactly once, with none lost or doubled while they queued.
    EXPECT_EQ(held.written(), posts);
    waiting.stop();
    serving.join();
}

TEST_F(HttpTransportTest, OneByteRangeAtMostAndOnlyOnTheFileItself) {
    start();
    struct Case {
        const char* range;
        const char* acceptEncoding;
        int status;
        const char* body;
        const char* contentRange;
    };
    // The file has 10 bytes, offsets 0 to 9. An end past the file is clipped, so 5-100 gives 5-9,
    // and -2 means the last two bytes. A start at 10 is outside and gets 416 with the real size.
    // Several ranges, an unknown unit or a reversed range are ignored, and the whole file goes
    // with 200.
    const Case cases[] = {
        {"bytes=2-4", "", 206, "234", "bytes 2-4/10"},
        {"bytes=7-", "", 206, "789", "bytes 7-9/10"},
        {"bytes=-2", "", 206, "89", "bytes 8-9/10"},
        {"bytes=5-100", "", 206, "56789", "bytes 5-9/10"},
        {"bytes=0-1,3-4", "", 200, "0123456789", nullptr},
        {"bytes=0-0,1-1,2-2,3-3,4-4,5-5,6-6,7-7,8-8,9-9", "", 200, "0123456789", nullptr},
        {"bytes=10-", "", 416, "", "bytes */10"},
        {"lines=1-2", "", 200, "0123456789", nullptr},
        {"bytes=4-2", "", 200, "0123456789", nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.range);
        const auto res = get("/digits.txt", {{"Range", c.range}});
        ASSERT_TRUE(res);
        EXPECT_EQ(res->status, c.status);
        EXPECT_EQ(res->body, c.body);
        // A null expectation means the header must be absent, which httplib reports as an empty
        // value.
        EXPECT_EQ(res->get_header_value("Content-Range"), c.contentRange ? c.contentRange : "");
    }
    // A compressed copy is sent whole: a range of it would not be a range of the file.
    const auto res = get("/files.json", {{"Range", "bytes=0-1"}, {"Accept-Encoding", "gzip"}});
    ASSERT_TRUE(res);
    EXPECT_EQ(res->status, 200);
    EXPECT_EQ(res->body, "gzipped list");
}

TEST_F(HttpTransportTest, ALongRangeListGetsTheWholeFileAndOnlyHeadersPastTheCapAreRefused) {
    const std::string content(100000, 'x');
    write("web/big.bin", content);
    start();
    // Thousands of one-byte ranges (a header of tens of KB) are one request like any with several.
    std::string ranges = "bytes=0-0";
    // The highest offset is 2699 * 37 = 99863, inside the 100000-byte file, so each range could be
    // satisfied by itself. The value comes to about 31 KB.
    for (int i = 1; i < 2700; ++i) {
        const std::string at = std::to_string(i * 37);
        ranges.append(",").append(at).append("-").append(at);
    }
    ASSERT_GT(ranges.size(), 8u * 1024);
    Client many(port);
    ASSERT_TRUE(many.send("GET /big.bin HTTP/1.1\r\nHost: x\r\nRange: " + ranges + "\r\n\r\n"));
    const std::string whole = many.reply();
    EXPECT_EQ(statusOf(whole), 200) << whole.substr(0, 200);
    EXPECT_EQ(whole.substr(whole.find("\r\n\r\n") + 4), content);
    EXPECT_EQ(whole.find("Content-Range"), std::string::npos);

    Client huge(port);
    // The cookie value alone is as long as the cap on headers, so with the request line and the
    // header names the head is surely past it.
    ASSERT_TRUE(huge.send("GET /big.bin HTTP/1.1\r\nHost: x\r\nCookie: " +
                          std::string(HttpLimits{}.maxHeaderBytes, 'c') + "\r\n\r\n"));
    EXPECT_EQ(statusOf(huge.reply()), 431);
    EXPECT_TRUE(huge.closedWithin(5000ms));
}

TEST_F(HttpTransportTest, APrecompressedCopyIsSentByWhatTheClientAccepts) {
    start();
    struct Case {
        const char* path;
        const char* acceptEncoding;
        const char* body;
        const char* contentEncoding;
    };
    // Brotli wins over gzip when both are accepted. A q of 0 rules an encoding out, "*" stands for
    // encodings not named, and a named one overrides it, so "*;q=0, gzip" still gets gzip. When no
    // accepted copy exists, the plain file goes, as for files.json with br alone.
    const Case cases[] = {
        {"/stallkeeper.0123456789abcdef.wasm", "gzip, deflate, br", "brotli bytes", "br"},
        {"/stallkeeper.0123456789abcdef.wasm", "gzip", "gzip bytes", "gzip"},
        {"/stallkeeper.0123456789abcdef.wasm", "br;q=0, gzip;q=0.5", "gzip bytes", "gzip"},
        {"/stallkeeper.0123456789abcdef.wasm", "br;q=0, gzip;q=0", "the plain wasm", nullptr},
        {"/stallkeeper.0123456789abcdef.wasm", "*", "brotli bytes", "br"},
        {"/stallkeeper.0123456789abcdef.wasm", "*;q=0, gzip", "gzip bytes", "gzip"},
        {"/stallkeeper.0123456789abcdef.wasm", "", "the plain wasm", nullptr},
        {"/stallkeeper.0123456789abcdef.wasm", "identity", "the plain wasm", nullptr},
        {"/files.json", "br", "[\"stallkeeper.0123456789abcdef.wasm\"]", nullptr},
        {"/files.json", "br, gzip", "gzipped list", "gzip"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.path) + " with " + c.acceptEncoding);
        // An empty entry stands for a request where the test sets no Accept-Encoding, not for one
        // with an empty value.
        const auto res =
            *c.acceptEncoding ? get(c.path, {{"Accept-Encoding", c.acceptEncoding}}) : get(c.path);
        ASSERT_TRUE(res);
        EXPECT_EQ(res->status, 200);
        EXPECT_EQ(res->body, c.body);
        EXPECT_EQ(res->get_header_value("Content-Encoding"), c.contentEncoding ? c.contentEncoding : "");
        // Expected on the plain copy too, since a cache must not hand it on as the answer for
        // every client.
        EXPECT_EQ(res->get_header_value("Vary"), "Accept-Encoding");
        // The type is the file's own, whichever copy goes.
        EXPECT_EQ(res->get_header_value("Content-Type"),
                  std::string(c.path).ends_with(".wasm") ? "application/wasm" : "application/json");
    }
    // A file with no compressed copy does not vary.
    const auto plain = get("/digits.txt", {{"Accept-Encoding", "br, gzip"}});
    ASSERT_TRUE(plain);
    EXPECT_FALSE(plain->has_header("Vary"));
}

TEST_F(HttpTransportTest, HashedNamesAreCachedForAYearTheRestRevalidated) {
    start();
    const auto hashed = get("/stallkeeper.0123456789abcdef.wasm");
    ASSERT_TRUE(hashed);
    // 31536000 s is 365 days. A name that carries a hash of its content can be kept that long,
    // because new content comes under a new name.
    EXPECT_EQ(hashed->get_header_value("Cache-Control"), "public, max-age=31536000, immutable");
    for (const char* path : {"/", "/index.html", "/files.json", "/digits.txt"}) {
        SCOPED_TRACE(path);
        const auto first = get(path);
        ASSERT_TRUE(first);
        EXPECT_EQ(first->get_header_value("Cache-Control"), "no-cache");
        const std::string etag = first->get_header_value("ETag");
        ASSERT_TRUE(std::regex_match(etag, std::regex("\"[0-9a-f]{16}\""))) << etag;
        const auto again = get(path, {{"If-None-Match", etag}});
        ASSERT_TRUE(again);
        // A matching validator gets 304 with no body but the same ETag, so the client goes on
        // using its copy; a validator that does not match gets the full file.
        EXPECT_EQ(again->status, 304);
        EXPECT_EQ(again->body, "");
        EXPECT_EQ(again->get_header_value("ETag"), etag);
        const auto other = get(path, {{"If-None-Match", "\"0000000000000000\""}});
        ASSERT_TRUE(other);
        EXPECT_EQ(other->status, 200);
    }
    // An edit changes the validator, so the page is fetched afresh.
    const std::string before = get("/index.html")->get_header_value("ETag");
    // Written while the server runs, so the new validator must appear without a restart.
    write("web/index.html", "<html>game, new build</html>");
    const auto changed = get("/index.html", {{"If-None-Match", before}});
    ASSERT_TRUE(changed);
    EXPECT_EQ(changed->status, 200);
    // Each encoding is its own representation with its own validator.
    EXPECT_NE(get("/files.json", {{"Accept-Encoding", "gzip"}})->get_header_value("ETag"),
              get("/files.json")->get_header_value("ETag"));
}

TEST_F(HttpTransportTest, DotfilesAreNeverServed) {
    start();
    // The list covers a dotfile at the root, one in a subfolder and a dot folder with and without
    // a file name. %2e is an encoded dot, so the rule has to hold for the decoded path. The files
    // exist, yet the answer is an ordinary 404.
    for (const char* path :
         {"/.env", "/.git/config", "/.git/", "/sub/.hidden", "/%2egit/config", "/./.env"}) {
        SCOPED_TRACE(path);
        const auto res = get(path);
        ASSERT_TRUE(res);
        EXPECT_EQ(res->status, 404);
        EXPECT_EQ(res->body, "not found");
    }
}

TEST_F(HttpTransportTest, TheRootIsTheGameOrElseAStatusPage) {
    start({}, {}, false);
    const auto status = get("/");
    ASSERT_TRUE(status);
    EXPECT_EQ(status->status, 200);
    EXPECT_EQ(status->get_header_value("Content-Type"), "text/html; charset=utf-8");
    EXPECT_NE(status->body.find("stallkeeper-server"), std::string::npos);
    EXPECT_EQ(get("/index.html")->status, 404);
    server->stop();
    // Joining is needed before the second start(): assigning to a std::thread that is still
    // joinable ends the program.
    thread.join();
    server.reset();
    start();
    EXPECT_EQ(get("/")->body, "<html>game</html>");
}

TEST_F(HttpTransportTest, ASlowSummaryHoldsNoOtherConnection) {
    // A summary query that takes its time.
    HeldStore slow(HeldStore::Holds::reads);
    ReportServer reports(slow, FormCheck(agreed), AdSettingsFile(folder + "/ad-settings.json"),
                         StaticFiles(folder + "/web"));
    // The same token goes into the Authorization header below; with another one the request might
    // never reach the store.
    reports.enableSummary("t0ken");
    const int bound = reports.bind("127.0.0.1", 0);
    ASSERT_GT(bound, 0);
    std::thread serving([&] { reports.serve(); });
    const auto deadline = std::chrono::steady_clock::now() + 5s;
    while (!reports.isRunning() && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(1ms);
    ASSERT_TRUE(reports.isRunning());

    Client dashboard(bound);
    ASSERT_TRUE(
        dashboard.send("GET /api/summary HTTP/1.1\r\nHost: x\r\nAuthorization: Bearer t0ken\r\n\r\n"));
    // Sends nothing further until the query is known to be stuck in the store, so the requests
    // below really overlap it. The deadline is the one set for the start, 5 s for both waits
    // together.
    while (!slow.reading() && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(1ms);
    ASSERT_TRUE(slow.reading());
    // More connections than the server has loops, so some share the summary's.
    for (int k = 0; k < 3 * int(ReportServer::ioThreads()); ++k) {
        Client other(bound);
        ASSERT_TRUE(other.send("GET /digits.txt HTTP/1.1\r\nHost: x\r\n\r\n"));
        const std::string reply = other.reply();
        EXPECT_EQ(statusOf(reply), 200) << "connection " << k << " waited on the summary: " << reply;
    }
    slow.release();
    // The released read reports an error, so the test asks only that the dashboard gets some HTTP
    // reply, whatever its status.
    EXPECT_NE(statusOf(dashboard.reply()), 0);
    reports.stop();
    serving.join();
}

// The server program, with its standard output and error in files, stopped when it goes.
class ServerProgram {
  public:
    explicit ServerProgram(const std::string& folder) : out_(folder + "/out.txt"), err_(folder + "/err.txt") {
        std::ofstream(folder + "/ad.json") << R"({"settingNumber": 11})";
        // The shell sets up the environment and the redirections, then exec replaces it with the
        // server, so pid_ is the server itself and SIGTERM reaches it directly.
        const std::string command =
            // A token, so the only lines it writes are the ones a test provokes.
            std::string("STALLKEEPER_DASHBOARD_TOKEN=t exec ") + SK_SERVER_BINARY + " --port 0 --db '" +
            folder + "/p.db' --ad-settings '" + folder + "/ad.json' --allow-origin http://127.0.0.1:9 >'" +
            out_ + "' 2>'" + err_ + "'";
        const char* argv[] = {"/bin/sh", "-c", command.c_str(), nullptr};
        posix_spawn(&pid_, "/bin/sh", nullptr, nullptr, const_cast<char**>(argv), environ);
    }
    ~ServerProgram() {
        if (pid_ > 0) {
            kill(pid_, SIGTERM);
            // Waiting reaps the child and makes sure it has let go of its files before the fixture
            // removes the folder.
            waitpid(pid_, nullptr, 0);
        }
    }
    ServerProgram(const ServerProgram&) = delete;
    ServerProgram& operator=(const ServerProgram&) = delete;

    // The port of the address line it prints, 0 when none came within 10 s.
    int port() const {
        // The pattern requires the line's closing newline, so a line caught half written is not
        // taken for a complete one.
        const std::regex line(
            "stallkeeper-server: listening on http://127\\.0\\.0\\.1:(\\d+)/ \\(records in .*\\)\n");
        // 1000 tries of 10 ms make the 10 s; the whole output is read afresh each time.
        for (int i = 0; i < 1000; ++i) {
            std::smatch found;
            const std::string text = read(out_);
            if (std::regex_search(text, found, line))
                return std::stoi(found[1]);
            std::this_thread::sleep_for(10ms);
        }
        return 0;
    }
    std::string errors() const { return read(err_); }

  private:
    // A file that does not exist yet reads as empty, so port() simply tries again.
    static std::string read(const std::string& path) {
        std::ifstream in(path);
        std::stringstream text;
        text << in.rdbuf();
        return text.str();
    }

    std::string out_;
    std::string err_;
    pid_t pid_ = -1;
};

TEST_F(HttpTransportTest, TheProgramsLogLinesStayWholeUnderConcurrentRefusals) {
    ServerProgram program(folder);
    const int serverPort = program.port();
    ASSERT_GT(serverPort, 0);
    // Refusals of every kind from many connections at once, each logging one line.
    const std::string requests[] = {
        postRequest("tb=users&kv%5B%5D=31847&kv%5B%5D=60592"),
        postRequest("tb=pellinor_rate_us&kv%5B%5D=1&kv%5B%5D=2"),
        postRequest(record("pellinor_rate_us"), "Origin: https://elsewhere.example\r\n"),
    };
    std::vector<std::thread> senders;
    for (int t = 0; t < 12; ++t)
        senders.emplace_back([&, t] {
            Client client(serverPort);
            for (int i = 0; i < 30; ++i) {
                // The thread number shifts the start, so thread 0 begins with the first kind and
                // thread 1 with the second, and different refusals are logged side by side.
                // Waiting for each reply keeps one request at a time on a connection.
                client.send(requests[(t + i) % 3]);
                client.reply();
            }
        });
    for (std::thread& sender : senders)
        sender.join();
    std::istringstream lines(program.errors());
    const std::regex whole(
        "refused /appss/index\\.php/app/kv_data/add/: (400 unknown table|403 agreed values missing "
        "or wrong|403 a page of another origin)");
    int count = 0;
    for (std::string line; std::getline(lines, line); ++count)
        EXPECT_TRUE(std::regex_match(line, whole)) << line;
    // 12 threads with 30 requests each make 360 lines; the count catches lines lost or split,
    // which the pattern alone could not show.
    EXPECT_EQ(count, 12 * 30);
}

} // namespace
} // namespace sk::server
