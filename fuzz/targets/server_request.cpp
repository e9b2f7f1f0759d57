// The maker's server as a client meets it: the raw bytes of one connection (request lines, headers,
// sized and chunked bodies, several requests kept alive) through the server's HTTP parser and its own
// routes, form check, record store and static files, without a socket.

#include "FuzzCheck.h"

#include "server/AdSettingsFile.h"
#include "server/FormCheck.h"
#include "server/RecordStore.h"
#include "server/ReportServer.h"
#include "server/ServerLog.h"
#include "server/StaticFiles.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <memory>
#include <string>
#include <string_view>

using namespace sk;
using fuzz::require;
namespace fs = std::filesystem;

namespace {

// Served files hold this; the file outside the web root, reachable only through a link that leads out
// of it, holds `outside`.
constexpr std::string_view served = "sk-fuzz-served";
constexpr std::string_view outside = "sk-fuzz-outside";
// Dotfiles inside the root hold this; they are never served either.
constexpr std::string_view hidden = "sk-fuzz-hidden";

// A web root with a page, a folder with its own index, and a link out of the root.
std::string makeWebRoot() {
    static std::string base;
    if (!base.empty())
        return base + "/web";
    char pattern[] = "/tmp/sk-fuzz-server-XXXXXX";
    const char* made = mkdtemp(pattern);
    require(made != nullptr, "a temporary folder can be made");
    base = made;
    fs::create_directories(base + "/web/sub");
    std::ofstream(base + "/web/index.html") << served << " index";
    std::ofstream(base + "/web/sub/index.html") << served << " sub";
    std::ofstream(base + "/web/game.wasm") << served << " wasm";
    std::ofstream(base + "/web/game.wasm.br") << served << " wasm, brotli";
    std::ofstream(base + "/web/game.wasm.gz") << served << " wasm, gzip";
    std::ofstream(base + "/web/.env") << hidden;
    fs::create_directories(base + "/web/.git");
    std::ofstream(base + "/web/.git/config") << hidden;
    std::ofstream(base + "/secret.txt") << outside;
    fs::create_symlink(base + "/secret.txt", base + "/web/leak.txt");
    fs::create_directory_symlink(base, base + "/web/up");
    return base + "/web";
}

struct Server {
    std::unique_ptr<server::RecordStore> store;
    std::unique_ptr<server::ReportServer> http;
    int runs = 0;

    void open() {
        http.reset();
        std::string error;
        store = server::RecordStore::open(":memory:", true, error);
        require(store != nullptr, "an in-memory record store opens");
        http = std::make_unique<server::ReportServer>(
            *store, server::FormCheck({"31847", "60592"}),
            server::AdSettingsFile(SK_SOURCE_DIR "/server/ad-settings.json"),
            server::StaticFiles(makeWebRoot()));
    }
};

int64_t storedRows(const server::RecordStore& store) {
    int64_t rows = 0;
    for (const auto& day : store.countsPerTableAndDay())
        rows += day.count;
    return rows;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static Server server;
    // The server says why it refuses each record on standard error; over millions of inputs that would
    // only fill the run's log.
    static const bool quiet = (std::cerr.setstate(std::ios::failbit), server::ServerLog::silence(true), true);
    (void)quiet;
    // A fresh store now and then, so the records accepted over a long run do not fill memory.
    if (server.runs++ % 4096 == 0)
        server.open();
    const std::string_view request(reinterpret_cast<const char*>(data), size);
    const int64_t before = storedRows(*server.store);
    const std::string answer = server.http->answerConnection(request);

    // Each answer is a status line, headers and a body; a record is stored only with a 200.
    size_t oks = 0;
    size_t at = 0;
    while ((at = answer.find("HTTP/1.1 ", at)) != std::string::npos) {
        require(at + 12 <= answer.size(), "a status line is whole");
        const std::string_view code = std::string_view(answer).substr(at + 9, 3);
        require(code[0] >= '1' && code[0] <= '5' && code[1] >= '0' && code[1] <= '9' && code[2] >= '0' &&
                    code[2] <= '9',
                "a status is three digits");
        oks += code == "200";
        at += 12;
    }
    require(answer.empty() || answer.rfind("HTTP/1.1 ", 0) == 0, "what is written starts with a status line");
    require(storedRows(*server.store) - before <= int64_t(oks), "a record is stored only when answered 200");
    require(answer.find(outside) == std::string::npos, "no file outside the web root is served");
    require(answer.find(hidden) == std::string::npos, "no dotfile is served");
    require(answer.find("ad settings unavailable") == std::string::npos, "the ad settings are read");
    return 0;
}
