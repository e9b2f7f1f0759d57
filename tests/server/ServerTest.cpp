#include "engine/services/FormBody.h"
#include "server/ReportServer.h"
#include "server/ServerOptions.h"

#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <httplib.h>
#include <netinet/in.h>
#include <nlohmann/json.hpp>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <regex>
#include <sstream>
#include <thread>

namespace sk::server {
namespace {

namespace fs = std::filesystem;

// Each record must carry both values in this order; the refusal cases below include the swapped
// pair.
const std::array<std::string, 2> agreed{"31847", "60592"};

// A record as the game posts it: its table, its fields, then the agreed values.
FormBody record(std::string_view table, std::vector<std::pair<std::string, std::string>> fields,
                std::array<std::string, 2> kv = agreed) {
    FormBody form;
    form.add("tb", table);
    // names[] and values[] are parallel lists: the first value belongs to the first name, and so
    // on. The fields a=1 and b=2 are added as names[] a, values[] 1, names[] b, values[] 2.
    for (const auto& [name, value] : fields)
        form.add("names[]", name).add("values[]", value);
    // Tests pass their own kv to build a record that is wrong in these values alone.
    form.add("kv[]", kv[0]).add("kv[]", kv[1]);
    return form;
}

TEST(FormCheck, TakesTheGamesRecordWithItsFieldsInOrder) {
    const FormCheck check(agreed);
    const auto form = record("pellinor_game_completed", {{"extra_type", "0"}, {"vl_language", "Türkçe"}});
    // The charset parameter after the media type must not get the form refused. The Turkish text
    // has to survive the encoding and decoding unchanged.
    const CheckedRecord r = check.check("application/x-www-form-urlencoded; charset=UTF-8", form.encoded());
    ASSERT_TRUE(r.ok()) << r.reason;
    EXPECT_EQ(r.table, "pellinor_game_completed");
    const std::vector<std::pair<std::string, std::string>> expected{{"extra_type", "0"},
                                                                    {"vl_language", "Türkçe"}};
    EXPECT_EQ(r.fields, expected);
    // A record with no fields of its own (the opening) is fine too.
    EXPECT_TRUE(check.check(FormBody::contentType, record("pellinor_app_opening", {}).encoded()).ok());
}

// The status tells the kind of refusal: 415 for a body not declared as a form, 413 for one that is
// too large, 403 for missing or wrong agreed values, and 400 for a malformed record.
TEST(FormCheck, RefusesWhatIsNotTheGamesRecord) {
    struct Case {
        const char* name;
        std::string contentType;
        std::string body;
        int status;
    };
    const std::string form = std::string(FormBody::contentType);
    // Already percent-encoded, with %5B%5D standing for the brackets, for bodies written by hand.
    // Adding it to a body leaves that body's own fault as the only reason to refuse it.
    const std::string kv = "&kv%5B%5D=31847&kv%5B%5D=60592";
    // Each body breaks one rule. In the UTF-8 cases, C3 must be followed by a continuation byte
    // and 28 is not one, while C0 AF spells a slash in two bytes where one is required. The broken
    // escape has a single hex digit between the percent sign and the next separator. The two
    // content type cases carry a good record, so only the header can refuse them.
    const Case cases[] = {
        {"unknown table", form, record("users", {}).encoded(), 400},
        {"no table", form, "names%5B%5D=a&values%5B%5D=1" + kv, 400},
        {"two tables", form, "tb=pellinor_rate_us&tb=pellinor_rate_us" + kv, 400},
        {"a name without value", form, "tb=pellinor_rate_us&names%5B%5D=a" + kv, 400},
        {"a value without name", form, "tb=pellinor_rate_us&values%5B%5D=1" + kv, 400},
        {"wrong agreed values", form, record("pellinor_rate_us", {}, {"11111", "22222"}).encoded(), 403},
        {"agreed values swapped", form, record("pellinor_rate_us", {}, {agreed[1], agreed[0]}).encoded(),
         403},
        {"one agreed value", form, "tb=pellinor_rate_us&kv%5B%5D=31847", 403},
        {"no agreed values", form, "tb=pellinor_rate_us", 403},
        {"unexpected field", form, "tb=pellinor_rate_us&x=1" + kv, 400},
        {"repeated field name", form, record("pellinor_rate_us", {{"a", "1"}, {"a", "2"}}).encoded(), 400},
        {"empty field name", form, record("pellinor_rate_us", {{"", "1"}}).encoded(), 400},
        {"not UTF-8", form, record("pellinor_rate_us", {{"a", "\xC3\x28"}}).encoded(), 400},
        {"overlong UTF-8", form, record("pellinor_rate_us", {{"a", "\xC0\xAF"}}).encoded(), 400},
        {"broken escape", form, "tb=pellinor_rate_us%2" + kv, 400},
        {"not a form", "application/json", record("pellinor_rate_us", {}).encoded(), 415},
        {"no content type", "", record("pellinor_rate_us", {}).encoded(), 415},
        {"too large", form, record("pellinor_rate_us", {{"a", std::string(20000, 'x')}}).encoded(), 413},
    };
    const FormCheck check(agreed);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const CheckedRecord r = check.check(c.contentType, c.body);
        // A refusal must also give a reason, not just a status.
        EXPECT_EQ(r.status, c.status) << r.reason;
        EXPECT_FALSE(r.reason.empty());
    }
    std::vector<std::pair<std::string, std::string>> many;
    // The loop includes maxFields itself, so it makes one field more than the limit. The names f0,
    // f1 and so on differ, which keeps the repeated-name rule out of this case.
    for (std::size_t i = 0; i <= FormCheck::maxFields; ++i)
        many.emplace_back(std::string("f").append(std::to_string(i)), "1");
    EXPECT_EQ(check.check(form, record("pellinor_rate_us", many).encoded()).status, 400);
}

TEST(FormCheck, ArbitraryBytesAreRefusedWithoutHarm) {
    const FormCheck check(agreed);
    const std::string good = record("pellinor_rate_us", {{"star_count", "5"}}).encoded();
    // The fixed seed gives the same 3000 bodies in each run, so a failure can be repeated.
    std::mt19937 random(7);
    for (int i = 0; i < 3000; ++i) {
        // Damaged copies of a good record, and plain noise.
        std::string body = good;
        // Even rounds overwrite up to four bytes of the good record, fewer when a position is
        // drawn twice. Odd rounds make noise of 0 to 199 bytes, so an empty body can occur too.
        if (i % 2 == 0) {
            for (int k = 0; k < 4; ++k)
                body[random() % body.size()] = static_cast<char>(random() % 256);
        } else {
            body.assign(random() % 200, '\0');
            for (char& c : body)
                c = static_cast<char>(random() % 256);
        }
        const CheckedRecord r = check.check(FormBody::contentType, body);
        // Damage can still leave a valid record, for example when it only turns the star count
        // into another digit. Acceptance is therefore allowed, but the table must be known and the
        // texts must be UTF-8.
        if (r.ok()) {
            EXPECT_TRUE(FormCheck::isKnownTable(r.table));
            for (const auto& [name, value] : r.fields)
                EXPECT_TRUE(FormCheck::isUtf8(name) && FormCheck::isUtf8(value));
        } else {
            // Bad input has to be reported as the sender's error, never as a 5xx.
            EXPECT_GE(r.status, 400);
            EXPECT_LT(r.status, 500);
        }
    }
}

// A scratch folder with the database, the ad settings and a small web build, and the server on a free
// port of 127.0.0.1.
class ServerTest : public ::testing::Test {
  protected:
    // Makes the files and opens the store but starts no server, so a test can still fill the store
    // or choose the web root.
    void SetUp() override {
        // mkdtemp replaces the six X characters in place, so it needs a writable string that ends
        // with them.
        std::string pattern = (fs::temp_directory_path() / "sk-server-XXXXXX").string();
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        folder = pattern;
        write("ad-settings.json",
              R"({"settingNumber": 11, "isRewardedVideo": 1, "reklamKacSaniyedeBirCiksin": 180})");
        fs::create_directories(folder + "/web/sub");
        write("web/index.html", "<html>game</html>");
        write("web/stallkeeper.wasm", "\0asm");
        write("web/sub/index.html", "sub");
        write("secret.txt", "outside the web root");
        // The link lies inside the web root but points outside it; checking only the text of the
        // request path would let it through.
        fs::create_symlink(folder + "/secret.txt", folder + "/web/link.txt");
        std::string error;
        store = RecordStore::open(folder + "/records.db", true, error);
        ASSERT_TRUE(store) << error;
    }
    // The order matters. stop() lets serve() return so that join() can finish, the server goes
    // before the store it was given by reference, and the folder goes last because the database is
    // in it. A test that never called start() has no server and no joinable thread, and one that
    // has already joined skips the second join.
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

    // An empty webRoot is passed on as an empty path, which turns file serving off; any other name
    // is taken relative to the scratch folder.
    void start(std::string webRoot = "web") {
        server = std::make_unique<ReportServer>(*store, FormCheck(agreed),
                                                AdSettingsFile(folder + "/ad-settings.json"),
                                                StaticFiles(webRoot.empty() ? "" : folder + "/" + webRoot));
        // Port 0 asks the system for a free port, and bind() returns the one it got. Binding
        // before the thread starts means the client knows the port.
        port = server->bind("127.0.0.1", 0);
        ASSERT_GT(port, 0);
        thread = std::thread([this] { server->serve(); });
        // serve() runs on the other thread, so this polls each millisecond until the server
        // reports that it is running. After five seconds the test fails instead of hanging.
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
        while (!server->isRunning() && std::chrono::steady_clock::now() < deadline)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        ASSERT_TRUE(server->isRunning());
        client = std::make_unique<httplib::Client>("127.0.0.1", port);
    }

    // The result is empty when no answer arrived at all, so callers assert it before they read the
    // status or body.
    httplib::Result post(const std::string& path, const std::string& body,
                         const char* type = "application/x-www-form-urlencoded") {
        return client->Post(path.c_str(), body, type);
    }

    // Held without a trailing slash; the code that builds paths adds it.
    std::string folder;
    std::unique_ptr<RecordStore> store;
    std::unique_ptr<ReportServer> server;
    std::unique_ptr<httplib::Client> client;
    std::thread thread;
    int port = 0;
};

TEST_F(ServerTest, StoresEachRecordAndAnswersTheOpeningWithTheAdSettings) {
    start();
    // The value "a&b=c" contains the form's own separators, so it comes back whole only if it was
    // escaped on the way.
    auto res =
        post(ReportServer::livePath,
             record("pellinor_game_playing", {{"extra_type", "11"}, {"extra_info", "a&b=c"}}).encoded());
    ASSERT_TRUE(res);
    EXPECT_EQ(res->status, 200);
    EXPECT_EQ(res->body, "ok");

    res = post(ReportServer::developmentPath,
               record("pellinor_app_opening", {{"vl_platform", "Linux"}}).encoded());
    ASSERT_TRUE(res);
    EXPECT_EQ(res->status, 200);
    // The settings file has spaces after its colons and commas and this answer has none, so the
    // server writes the JSON anew instead of copying the file.
    EXPECT_EQ(res->body, R"({"settingNumber":11,"isRewardedVideo":1,"reklamKacSaniyedeBirCiksin":180})");
    EXPECT_EQ(res->get_header_value("Content-Type"), "application/json");

    // last() gives the newest record first, so the opening, posted second, is row 0. The channel
    // follows from the path the record was posted to.
    const auto rows = store->last(10);
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows[0].table, "pellinor_app_opening");
    EXPECT_EQ(rows[0].channel, "development");
    EXPECT_EQ(rows[1].table, "pellinor_game_playing");
    EXPECT_EQ(rows[1].channel, "live");
    EXPECT_EQ(rows[1].fieldsJson, R"({"extra_type":"11","extra_info":"a&b=c"})");
    // A time such as YYYY-MM-DD HH:MM:SS has 10 + 1 + 8 = 19 characters.
    EXPECT_EQ(rows[1].received.size(), 19u);
}

// The bytes a client gets back for `request` sent on a socket of its own, read until `expected` bytes
// came, the server closed, or nothing came for 2 s. The client keeps its side open as it reads, as a
// browser does.
std::string overSocket(int port, const std::string& request, size_t expected) {
    const int fd = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(uint16_t(port));
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    std::string answer;
    if (connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0 &&
        send(fd, request.data(), request.size(), MSG_NOSIGNAL) == ssize_t(request.size())) {
        char buf[4096];
        pollfd ready = {fd, POLLIN, 0};
        while (answer.size() < expected && poll(&ready, 1, 2000) > 0) {
            const ssize_t n = recv(fd, buf, sizeof buf, 0);
            if (n <= 0)
                break;
            answer.append(buf, size_t(n));
        }
    }
    close(fd);
    return answer;
}

// A post of `body` in 1,000-byte chunks.
std::string chunked(const std::string& body) {
    std::string request = std::string("POST ") + ReportServer::livePath +
                          " HTTP/1.1\r\nHost: x\r\nContent-Type: application/x-www-form-urlencoded\r\n"
                          "Transfer-Encoding: chunked\r\n\r\n";
    for (std::size_t at = 0; at < body.size(); at += 1000) {
        const std::string piece = body.substr(at, 1000);
        std::ostringstream size;
        size << std::hex << piece.size();
        request += size.str() + "\r\n" + piece + "\r\n";
    }
    return request + "0\r\n\r\n";
}

TEST_F(ServerTest, AConnectionsBytesFromMemoryAreAnsweredAsOnASocket) {
    start();
    const std::string body = record("pellinor_game_playing", {{"extra_type", "11"}}).encoded();
    const std::string post = std::string("POST ") + ReportServer::livePath +
                             " HTTP/1.1\r\nHost: x\r\nContent-Type: application/x-www-form-urlencoded\r\n"
                             "Content-Length: " +
                             std::to_string(body.size()) + "\r\n\r\n" + body;
    const std::string cases[] = {
        post,
        // Several requests in one send: each answered in turn, up to the one that asks to close.
        post + "GET /sub/ HTTP/1.1\r\nHost: x\r\n\r\nGET /link.txt HTTP/1.1\r\n\r\n" +
            "GET / HTTP/1.1\r\nConnection: close\r\n\r\nGET / HTTP/1.1\r\n\r\n",
        "GET /nothing HTTP/1.1\r\n\r\n",
        "BREW / HTCPCP/1.0\r\n\r\n",
        // A chunked record, then a chunked body past the cap: refused where it passes, the rest unread.
        chunked(body) + "GET /sub/ HTTP/1.1\r\n\r\n",
        chunked(std::string(20000, 'a')) + "GET /sub/ HTTP/1.1\r\n\r\n",
    };
    for (const std::string& request : cases) {
        const auto storedBefore = store->last(100).size();
        const std::string memoryAnswer = server->answerConnection(request);
        const auto storedFromMemory = store->last(100).size() - storedBefore;
        const std::string socketAnswer = overSocket(port, request, memoryAnswer.size());
        EXPECT_EQ(memoryAnswer, socketAnswer) << request;
        EXPECT_EQ(store->last(100).size() - storedBefore, 2 * storedFromMemory) << request;
    }
}

TEST_F(ServerTest, RefusedRecordsAreNotStored) {
    start();
    struct Case {
        const char* name;
        std::string path;
        std::string body;
        const char* type;
        int status;
    };
    // The last case posts a good record, so only its path can cause the 404.
    const Case cases[] = {
        {"unknown table", ReportServer::livePath, record("users", {}).encoded(),
         "application/x-www-form-urlencoded", 400},
        {"wrong agreed values", ReportServer::livePath,
         record("pellinor_rate_us", {}, {"12345", "54321"}).encoded(), "application/x-www-form-urlencoded",
         403},
        {"not a form", ReportServer::livePath, "{}", "application/json", 415},
        {"over the size cap", ReportServer::livePath,
         record("pellinor_rate_us", {{"a", std::string(40000, 'x')}}).encoded(),
         "application/x-www-form-urlencoded", 413},
        {"another path", "/appss/index.php/app/kv_data/delete/", record("pellinor_rate_us", {}).encoded(),
         "application/x-www-form-urlencoded", 404},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto res = post(c.path, c.body, c.type);
        ASSERT_TRUE(res);
        EXPECT_EQ(res->status, c.status);
    }
    // One look after all the cases is enough, since the store started empty.
    EXPECT_TRUE(store->last(10).empty());
}

TEST_F(ServerTest, ADamagedAdSettingsFileIsAServerErrorNotABadRecord) {
    start();
    // The file is replaced while the server is running, so the 500 shows that the settings are
    // read when an opening is answered and not just at the start. A text stands where a number
    // belongs.
    write("ad-settings.json", R"({"settingNumber": "eleven"})");
    const auto res = post(ReportServer::livePath, record("pellinor_app_opening", {}).encoded());
    ASSERT_TRUE(res);
    EXPECT_EQ(res->status, 500);
    EXPECT_EQ(res->body, "ad settings unavailable");
    // The record itself was good and is kept.
    EXPECT_EQ(store->last(10).size(), 1u);
}

TEST_F(ServerTest, ServesTheWebBuildAndNothingOutsideIt) {
    start();
    struct Case {
        const char* path;
        int status;
        const char* body;
        const char* type;
    };
    // A null body or type is not compared. The paths that get 400 try to leave the root by dot
    // segments, by the same segments with %2e for a dot or %2f for a slash, by a double slash, by
    // backslashes and by the link. A file that simply does not exist gets 404 instead.
    const Case cases[] = {
        {"/", 200, "<html>game</html>", "text/html; charset=utf-8"},
        {"/index.html", 200, "<html>game</html>", "text/html; charset=utf-8"},
        {"/sub/", 200, "sub", "text/html; charset=utf-8"},
        {"/stallkeeper.wasm", 200, nullptr, "application/wasm"},
        {"/missing.js", 404, nullptr, nullptr},
        {"/../secret.txt", 400, nullptr, nullptr},
        {"/sub/../../secret.txt", 400, nullptr, nullptr},
        {"/%2e%2e/secret.txt", 400, nullptr, nullptr},
        {"/..%2fsecret.txt", 400, nullptr, nullptr},
        {"//etc/passwd", 400, nullptr, nullptr},
        {"/sub\\..\\..\\secret.txt", 400, nullptr, nullptr},
        {"/link.txt", 400, nullptr, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        const auto res = client->Get(c.path);
        ASSERT_TRUE(res);
        EXPECT_EQ(res->status, c.status);
        if (c.body) {
            EXPECT_EQ(res->body, c.body);
        }
        if (c.type) {
            EXPECT_EQ(res->get_header_value("Content-Type"), c.type);
        }
        // Checked for each path whatever its status, so an error page may not carry the outside
        // text either.
        EXPECT_EQ(res->body.find("outside the web root"), std::string::npos);
    }
}

TEST_F(ServerTest, WithoutAWebRootNothingIsServed) {
    // web/index.html exists in the folder, so the 404 comes from the empty root and not from a
    // missing file.
    start("");
    const auto res = client->Get("/index.html");
    ASSERT_TRUE(res);
    EXPECT_EQ(res->status, 404);
}

// Records go straight into the store with fixed times, so no server is needed and the days do not
// depend on the clock. The first two lie one second apart across midnight and must count for
// different days.
TEST_F(ServerTest, TheReportCountsPerTableAndDayAndListsTheLastRecords) {
    std::string error;
    const std::vector<std::pair<std::string, std::string>> fields{{"star_count", "5"}};
    ASSERT_TRUE(store->add("pellinor_rate_us", "live", fields, "2026-12-23 23:59:59", error));
    ASSERT_TRUE(store->add("pellinor_rate_us", "live", fields, "2026-12-24 00:00:00", error));
    ASSERT_TRUE(store->add("pellinor_app_opening", "live", {}, "2026-12-24 08:00:00", error));
    // The value is the escape sequence that clears a terminal screen, used for the control
    // character check at the end.
    ASSERT_TRUE(
        store->add("pellinor_rate_us", "development", {{"x", "\x1b[2J"}}, "2026-12-24 09:00:00", error));

    // Rows are ordered by day, then by table. The second day has one opening and two ratings; the
    // live and the development rating are counted together.
    const auto counts = store->countsPerTableAndDay();
    ASSERT_EQ(counts.size(), 3u);
    EXPECT_EQ(counts[0].day, "2026-12-23");
    EXPECT_EQ(counts[0].count, 1);
    EXPECT_EQ(counts[1].table, "pellinor_app_opening");
    EXPECT_EQ(counts[2].table, "pellinor_rate_us");
    EXPECT_EQ(counts[2].count, 2);

    std::ostringstream out;
    store->printReport(out, 2);
    const std::string text = out.str();
    EXPECT_NE(text.find("2026-12-23  pellinor_rate_us"), std::string::npos) << text;
    EXPECT_NE(text.find("Last 2 records:"), std::string::npos) << text;
    EXPECT_NE(text.find("#4  2026-12-24 09:00:00  development  pellinor_rate_us"), std::string::npos) << text;
    // Four records were added and two are asked for, so only numbers 4 and 3 may be listed.
    EXPECT_EQ(text.find("#2 "), std::string::npos) << text;
    // Stored texts never reach the terminal as control characters.
    EXPECT_EQ(text.find('\x1b'), std::string::npos);
}

TEST_F(ServerTest, TheReportCommandPrintsWhatTheServerStored) {
    start();
    ASSERT_TRUE(
        post(ReportServer::livePath, record("pellinor_game_completed", {{"extra_type", "0"}}).encoded()));
    // The server is stopped first, but the fixture keeps its store open, so the command has to
    // read a database that this process still holds.
    server->stop();
    thread.join();
    const std::string out = folder + "/report.txt";
    // The quotes keep a temp path with spaces in one piece for the shell. The output goes to a
    // file because std::system returns only a status.
    const std::string command =
        std::string(SK_SERVER_BINARY) + " report --db '" + folder + "/records.db' > '" + out + "'";
    ASSERT_EQ(std::system(command.c_str()), 0);
    std::ifstream in(out);
    std::stringstream text;
    text << in.rdbuf();
    // The server stamped the record with the current time, so the pattern accepts any date; the
    // count of 1 may follow one or more padding spaces.
    EXPECT_TRUE(
        std::regex_search(text.str(), std::regex("\\d{4}-\\d\\d-\\d\\d  pellinor_game_completed +1\n")))
        << text.str();
    EXPECT_NE(text.str().find(R"({"extra_type":"0"})"), std::string::npos) << text.str();
}

TEST(ServerOptions, ParsesServeAndReport) {
    ServerOptions o;
    std::string error;
    // Port 0 must be accepted, as it means any free port.
    ASSERT_TRUE(ServerOptions::parse({"--port", "0", "--host", "127.0.0.1", "--web-root", "w", "--db", "d"},
                                     o, error));
    EXPECT_FALSE(o.report);
    EXPECT_EQ(o.port, 0);
    EXPECT_EQ(o.webRoot, "w");
    EXPECT_EQ(o.db, "d");

    ServerOptions r;
    ASSERT_TRUE(ServerOptions::parse({"report", "--last", "3"}, r, error));
    EXPECT_TRUE(r.report);
    EXPECT_EQ(r.last, 3);

    // 65536 is one above the highest port. --port does not belong to the report and --last does
    // not belong to serving, so each is refused in the other mode.
    for (const std::vector<std::string>& bad : {std::vector<std::string>{"--port", "65536"},
                                                {"--port", "-1"},
                                                {"--port"},
                                                {"--bogus"},
                                                {"report", "--port", "1"},
                                                {"--last", "2"},
                                                {"--port", "8x"}}) {
        ServerOptions b;
        // Cleared each time so that the message of an earlier case cannot satisfy the check below.
        error.clear();
        EXPECT_FALSE(ServerOptions::parse(bad, b, error));
        EXPECT_NE(error, "");
    }
}

TEST(ServerOptions, TakesPageOriginsAndDeadlines) {
    ServerOptions o;
    std::string error;
    ASSERT_TRUE(ServerOptions::parse({"--allow-origin", "http://127.0.0.1:8000", "--allow-origin",
                                      "https://stallkeeper.example", "--header-deadline-ms", "250",
                                      "--body-deadline-ms", "900"},
                                     o, error))
        << error;
    EXPECT_EQ(o.allowOrigins,
              (std::vector<std::string>{"http://127.0.0.1:8000", "https://stallkeeper.example"}));
    EXPECT_EQ(o.headerDeadlineMs, 250);
    EXPECT_EQ(o.bodyDeadlineMs, 900);
    for (const std::vector<std::string>& bad : {std::vector<std::string>{"--allow-origin", "127.0.0.1:8000"},
                                                {"--allow-origin", "http://a.example/path"},
                                                {"--allow-origin", "ftp://a.example"},
                                                {"--allow-origin", "http://"},
                                                {"--header-deadline-ms", "0"},
                                                {"--body-deadline-ms", "x"},
                                                {"report", "--allow-origin", "http://a.example"}}) {
        ServerOptions b;
        error.clear();
        EXPECT_FALSE(ServerOptions::parse(bad, b, error)) << bad[1];
        EXPECT_NE(error, "");
    }
}

TEST(ServerOptions, ReadsTheSettingsFilesAllowedOrigins) {
    const std::string file = (fs::temp_directory_path() / "sk-server-origins.json").string();
    struct Case {
        const char* name;
        const char* text;
        bool ok;
        std::vector<std::string> origins;
    };
    const Case cases[] = {
        {"listed",
         R"({"formValues": ["31847", "60592"], "allowedOrigins": ["https://a.example"]})",
         true,
         {"https://a.example"}},
        {"no such key", R"({"formValues": ["31847", "60592"]})", true, {}},
        {"not JSON (the form values' check reports it)", "{", true, {}},
        {"not a list", R"({"allowedOrigins": "https://a.example"})", false, {}},
        {"not an origin", R"({"allowedOrigins": ["https://a.example/page"]})", false, {}},
        {"not a string", R"({"allowedOrigins": [5]})", false, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::ofstream(file) << c.text;
        std::vector<std::string> origins;
        std::string error;
        EXPECT_EQ(ServerOptions::settingsOrigins(file, origins, error), c.ok) << error;
        EXPECT_EQ(error.empty(), c.ok);
        if (c.ok) {
            EXPECT_EQ(origins, c.origins);
        }
    }
    fs::remove(file);
}

} // namespace
} // namespace sk::server
