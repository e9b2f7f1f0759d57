/*
 * Runs the libcurl client against a local server with fixed routes, and against raw ports that
 * refuse or stay silent. A post only queues a request; its callback runs later, while the client
 * is pumped directly, by settle or by a World through HttpPump. Most tests go through postOnce,
 * which posts, drains the client and returns the one result. The rest use the client directly, to
 * check when callbacks run, what inFlight counts, and what cancelling, destroying or a deadline
 * does to requests still under way.
 */
#include "engine/backends/curl/CurlHttpClient.h"
#include "engine/core/ScopedLogCapture.h"
#include "engine/core/World.h"
#include "engine/services/FormBody.h"
#include "engine/services/HttpPump.h"
#include "tests/http/LocalServer.h"

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <optional>
#include <vector>

namespace sk {
namespace {

using Clock = std::chrono::steady_clock;

// Pumps until nothing is in flight or `seconds` of real time have gone.
bool drain(HttpClient& client, double seconds = 5.0) {
    // settle takes whole milliseconds, so the default 5.0 becomes 5000. It returns false when the
    // time ran out with a request still in flight.
    return client.settle(static_cast<int>(seconds * 1000));
}

// A socket on 127.0.0.1; listening (connections queue and are never answered) or closed again (its
// port then refuses).
class RawPort {
  public:
    // When listening, the system completes connections by itself, but nothing here accepts or
    // answers them, so a client connects and then waits. When not listening, the socket exists
    // just long enough to obtain a port number that was free.
    explicit RawPort(bool listening) {
        fd_ = socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t size = sizeof address;
        // The zeroed address asks for port 0, which lets the system choose a free port;
        // getsockname then writes the chosen one back into the same structure. If either call
        // fails, port_ stays 0.
        if (bind(fd_, reinterpret_cast<sockaddr*>(&address), size) == 0 &&
            getsockname(fd_, reinterpret_cast<sockaddr*>(&address), &size) == 0)
            port_ = ntohs(address.sin_port);
        if (listening)
            listen(fd_, 4);
        else
            closeNow();
    }
    ~RawPort() { closeNow(); }
    std::string url() const { return "http://127.0.0.1:" + std::to_string(port_) + "/x"; }

  private:
    void closeNow() {
        if (fd_ >= 0)
            close(fd_);
        // Marks the socket as closed. The destructor calls this again after a constructor that
        // already closed it, and by then the same number could belong to another descriptor.
        fd_ = -1;
    }
    int fd_ = -1;
    int port_ = 0;
};

// Each test gets its own running server. The routes are registered before it starts.
class CurlHttpClientTest : public ::testing::Test {
  protected:
    void SetUp() override {
        // Sends back the content type on the first line and the body after it, so a test can see
        // both as the server received them.
        server.http.Post("/echo", [](const httplib::Request& req, httplib::Response& res) {
            res.set_content(req.get_header_value("Content-Type") + "\n" + req.body, "text/plain");
        });
        server.http.Post("/fail", [](const httplib::Request&, httplib::Response& res) {
            res.status = 500;
            res.set_content("boom: not stored", "text/plain");
        });
        server.http.Post("/teapot", [](const httplib::Request&, httplib::Response& res) {
            res.status = 418;
            res.set_content("short and stout", "text/plain");
        });
        // A client that followed this redirect would turn to port 1 and no longer report the 302.
        server.http.Post("/elsewhere", [this](const httplib::Request&, httplib::Response& res) {
            ++redirectTargetHits;
            res.set_redirect("http://127.0.0.1:1/echo");
        });
        // Four times the 1024 bytes that the limit test allows.
        server.http.Post("/big", [](const httplib::Request&, httplib::Response& res) {
            res.set_content(std::string(4096, 'x'), "text/plain");
        });
        // A fatal failure in SetUp keeps the test body from running without a server.
        ASSERT_TRUE(server.start());
    }

    // One post and its one result.
    std::optional<HttpResult> postOnce(HttpClient& client, const std::string& url, std::string body = "a=1") {
        // Stays empty if the callback is not run, which callers check before reading the result.
        std::optional<HttpResult> result;
        int calls = 0;
        client.post(url, std::move(body), FormBody::contentType, [&](const HttpResult& r) {
            result = r;
            ++calls;
        });
        EXPECT_TRUE(drain(client));
        EXPECT_LE(calls, 1);
        return result;
    }

    test::LocalServer server;
    // Counts the posts that reach /elsewhere, the route that answers with the redirect.
    int redirectTargetHits = 0;
};

TEST_F(CurlHttpClientTest, PostsTheFormAndHandsBackTheReplyOnAPump) {
    CurlHttpClient client;
    FormBody form;
    // The value holds letters outside ASCII, spaces and an ampersand, which would split the form
    // if it were sent unencoded.
    form.add("tb", "pellinor_app_opening").add("names[]", "vl_language").add("values[]", "Türkçe & more");
    bool called = false;
    HttpResult got;
    client.post(server.url("/echo"), form.encoded(), FormBody::contentType, [&](const HttpResult& r) {
        called = true;
        got = r;
    });
    // Nothing is called back from post itself.
    EXPECT_FALSE(called);
    // The request counts as in flight from the moment of the post, before any pump.
    EXPECT_EQ(client.inFlight(), 1u);
    ASSERT_TRUE(drain(client));
    ASSERT_TRUE(called);
    EXPECT_EQ(got.kind, HttpResultKind::success);
    EXPECT_EQ(got.status, 200);
    EXPECT_EQ(got.error, "");
    // The route echoes what it received, so equality shows that the encoded body arrived byte for
    // byte and with the form's content type.
    EXPECT_EQ(got.text, "application/x-www-form-urlencoded\n" + form.encoded());
}

TEST_F(CurlHttpClientTest, RepliesThatAreNotSuccessKeepTheirTextAndKind) {
    struct Case {
        const char* path;
        HttpResultKind kind;
        int status;
        const char* text;
    };
    const Case cases[] = {
        {"/fail", HttpResultKind::protocolError, 500, "boom: not stored"},
        {"/teapot", HttpResultKind::protocolError, 418, "short and stout"},
        // A redirect is reported, never followed.
        {"/elsewhere", HttpResultKind::protocolError, 302, ""},
        {"/nothing-here", HttpResultKind::protocolError, 404, ""},
    };
    CurlHttpClient client;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        const auto result = postOnce(client, server.url(c.path));
        ASSERT_TRUE(result);
        EXPECT_EQ(result->kind, c.kind);
        EXPECT_EQ(result->status, c.status);
        // An empty text in the table means that the body is not compared.
        if (c.text[0] != '\0') {
            EXPECT_EQ(result->text, c.text);
        }
        EXPECT_NE(result->error, "");
    }
    // One post went to this route in the loop, so one hit also shows that it was not repeated.
    EXPECT_EQ(redirectTargetHits, 1);
}

TEST_F(CurlHttpClientTest, AReplyOverTheLimitIsADataProcessingError) {
    HttpClient::Limits limits;
    limits.maxReplyBytes = 1024;
    CurlHttpClient client(limits);
    const auto result = postOnce(client, server.url("/big"));
    ASSERT_TRUE(result);
    EXPECT_EQ(result->kind, HttpResultKind::dataProcessingError);
    // The part that arrived before the limit was passed is not handed out.
    EXPECT_EQ(result->text, "");
}

TEST_F(CurlHttpClientTest, NoReplyIsAConnectionError) {
    RawPort refused(false);
    RawPort silent(true);
    HttpClient::Limits limits;
    // Three ways to get no reply: the closed port refuses, the silent one accepts the connection
    // and then runs into the total limit of 300 ms, and port 0 cannot be connected to.
    limits.connectTimeoutMs = 200;
    limits.totalTimeoutMs = 300;
    CurlHttpClient client(limits);
    for (const std::string& url : {refused.url(), silent.url(), std::string("http://127.0.0.1:0/x")}) {
        SCOPED_TRACE(url);
        const auto started = Clock::now();
        const auto result = postOnce(client, url);
        ASSERT_TRUE(result);
        EXPECT_EQ(result->kind, HttpResultKind::connectionError);
        EXPECT_EQ(result->status, 0);
        EXPECT_NE(result->error, "");
        // The shortened limit applies, not the shipped 10 s.
        EXPECT_LT(Clock::now() - started, std::chrono::seconds(5));
    }
}

TEST_F(CurlHttpClientTest, SettleGivesUpAtItsDeadline) {
    RawPort silent(true);
    CurlHttpClient client;
    int calls = 0;
    client.post(silent.url(), "a=1", FormBody::contentType, [&](const HttpResult&) { ++calls; });
    const auto started = Clock::now();
    // 150 ms is far below the client's own limit, so the request is still open when settle gives
    // up. Giving up neither cancels it nor calls it back.
    EXPECT_FALSE(client.settle(150));
    EXPECT_LT(Clock::now() - started, std::chrono::seconds(3));
    EXPECT_EQ(client.inFlight(), 1u);
    EXPECT_EQ(calls, 0);
}

TEST_F(CurlHttpClientTest, OnlyHttpUrlsAreSent) {
    CurlHttpClient client;
    for (const char* url : {"file:///etc/passwd", "ftp://127.0.0.1/x", "gopher://127.0.0.1/", ""}) {
        SCOPED_TRACE(url);
        // A refused URL takes the ordinary route: the result comes through the callback during a
        // pump, as for a failed connection. The empty text shows that nothing was read from the
        // file URL.
        const auto result = postOnce(client, url);
        ASSERT_TRUE(result);
        EXPECT_EQ(result->kind, HttpResultKind::connectionError);
        EXPECT_EQ(result->text, "");
    }
}

// Without libcurl the game still runs: every post fails at once as a connection error, and the
// reason is logged once, not at every post.
TEST_F(CurlHttpClientTest, WithoutTheLibraryEveryPostFailsAndTheLogSaysOnce) {
    // Opened before the client is made, so the message counts whether it is logged on construction
    // or at the first post.
    ScopedLogCapture log;
    CurlHttpClient client({}, "libcurl-that-is-not-there.so.4");
    for (int i = 0; i < 2; ++i) {
        const auto result = postOnce(client, server.url("/echo"));
        ASSERT_TRUE(result);
        EXPECT_EQ(result->kind, HttpResultKind::connectionError);
        EXPECT_NE(result->error.find("reporting is off"), std::string::npos) << result->error;
    }
    EXPECT_EQ(client.inFlight(), 0u);
    int lines = 0;
    // rfind with position 0 tests for a beginning, and each match adds 1. The text after the
    // bracket is left open because the reason comes from the system's loader.
    for (const auto& line : log.lines())
        lines += line.rfind("HTTP: libcurl-that-is-not-there.so.4 cannot be loaded (", 0) == 0;
    EXPECT_EQ(lines, 1);
}

TEST_F(CurlHttpClientTest, InFlightCountsUntilTheCallbackHasReturned) {
    CurlHttpClient client;
    std::vector<std::size_t> seenInside;
    std::vector<int> order;
    client.post(server.url("/echo"), "n=1", FormBody::contentType, [&](const HttpResult&) {
        // The first request still counts while its own callback runs, and the second is not posted
        // yet, hence 1.
        seenInside.push_back(client.inFlight());
        order.push_back(1);
        // A callback may post again; that request keeps the client busy.
        client.post(server.url("/echo"), "n=2", FormBody::contentType, [&](const HttpResult& r) {
            EXPECT_EQ(r.kind, HttpResultKind::success);
            order.push_back(2);
        });
    });
    // Returns only after the second reply: the nested post is made before the first request stops
    // counting, so the client is not idle in between.
    ASSERT_TRUE(drain(client));
    EXPECT_EQ(order, (std::vector<int>{1, 2}));
    ASSERT_EQ(seenInside.size(), 1u);
    EXPECT_EQ(seenInside[0], 1u);
}

TEST_F(CurlHttpClientTest, CancelledRequestsNeverCallBack) {
    // Declared outside the block, so it outlives the client and can be checked after the client's
    // destruction.
    int calls = 0;
    const auto count = [&](const HttpResult&) { ++calls; };
    {
        CurlHttpClient client;
        client.post(server.url("/echo"), "a=1", FormBody::contentType, count);
        // Refused at once, so already finished: cancelling drops its callback too.
        client.post("file:///x", "a=1", FormBody::contentType, count);
        client.cancelAll();
        EXPECT_EQ(client.inFlight(), 0u);
        client.pump();
        // A client destroyed with a request on the wire calls it back neither.
        client.post(server.url("/echo"), "a=2", FormBody::contentType, count);
        // Gets the request under way, so that the destructor meets it on the wire and not merely
        // queued.
        client.pump();
    }
    EXPECT_EQ(calls, 0);
}

TEST_F(CurlHttpClientTest, ACallbackThatCancelsStopsTheOthersOfTheSamePump) {
    CurlHttpClient client;
    int calls = 0;
    // These are refused without network traffic, so all three are due in the same pump. The first
    // callback cancels the other two, giving 1 call and not 3.
    for (int i = 0; i < 3; ++i)
        client.post("file:///refused", "", FormBody::contentType, [&](const HttpResult&) {
            ++calls;
            client.cancelAll();
        });
    client.pump();
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(client.inFlight(), 0u);
}

TEST_F(CurlHttpClientTest, TheWorldPumpsTheClientOncePerFrame) {
    auto client = std::make_shared<CurlHttpClient>();
    World world;
    // From here on the test does not pump the client itself; the world does it through this
    // subsystem.
    world.addSubsystem(std::make_unique<HttpPump>(client));
    std::optional<HttpResult> result;
    client->post(server.url("/echo"), "a=1", FormBody::contentType, [&](const HttpResult& r) { result = r; });
    // Measured in real time, as the server answers in real time while the world's clock moves only
    // by advance.
    const auto deadline = Clock::now() + std::chrono::seconds(5);
    while (!result && Clock::now() < deadline) {
        world.advance(1.0 / 60.0);
        // Waits for network activity between frames, so the loop does not spin through frames
        // while the reply is on its way.
        client->waitForActivity(20);
    }
    ASSERT_TRUE(result);
    EXPECT_EQ(result->kind, HttpResultKind::success);
    EXPECT_EQ(world.subsystem<HttpPump>()->client(), client.get());
}

} // namespace
} // namespace sk
