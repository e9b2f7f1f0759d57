/*
 * Runs a throwaway PostgreSQL cluster through shell lines for PostgreSQL's own programs. The
 * constructor finds the binaries, makes a folder, picks an account and a port, then runs initdb
 * and start(); a step that fails leaves ok_ false and its reason in why_. stop() and start() reuse
 * the folder and port, so a cluster can go away and return with its data. initdb and pg_ctl go
 * through run(), which changes account under root, while psql runs as the caller and connects over
 * TCP.
 */
#include "tests/server/TempPostgres.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <pwd.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>

namespace sk::test {
namespace fs = std::filesystem;

int TempPostgres::freePort() {
    const int fd = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t size = sizeof address;
    int port = 0;
    // The zeroed address asks for port 0, so the kernel picks one and getsockname tells which.
    // Closing the socket gives the port up again; nothing reserves it for the caller.
    if (bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0 &&
        getsockname(fd, reinterpret_cast<sockaddr*>(&address), &size) == 0)
        port = ntohs(address.sin_port);
    close(fd);
    return port;
}

std::string TempPostgres::binaries() {
    std::string best;
    std::error_code ec;
    // With the error code, a missing folder gives an empty loop instead of an exception.
    for (const auto& entry : fs::directory_iterator("/usr/lib/postgresql", ec)) {
        const fs::path bin = entry.path() / "bin";
        // Versions are compared as numbers, since as text "9" would beat "16". best ends in /bin,
        // so its parent's name is the version.
        if (fs::exists(bin / "initdb") && fs::exists(bin / "pg_ctl") &&
            (best.empty() || std::atoi(entry.path().filename().c_str()) >
                                 std::atoi(fs::path(best).parent_path().filename().c_str())))
            best = bin.string();
    }
    return best;
}

TempPostgres::TempPostgres() : bin_(binaries()) {
    if (bin_.empty()) {
        why_ = "no PostgreSQL binaries under /usr/lib/postgresql (scripts/setup installs them)";
        return;
    }
    std::string pattern = (fs::temp_directory_path() / "sk-pg-XXXXXX").string();
    if (!mkdtemp(pattern.data())) {
        why_ = "no temporary folder";
        return;
    }
    // Stored as soon as the folder exists, so the destructor removes it even when a later step
    // fails.
    folder_ = pattern;
    if (geteuid() == 0) {
        const passwd* account = getpwnam("postgres");
        if (!account)
            account = getpwnam("nobody");
        // mkdtemp makes the folder accessible to its owner alone, so the account that runs the
        // cluster has to own it.
        if (!account || chown(folder_.c_str(), account->pw_uid, account->pw_gid) != 0) {
            why_ = "no unprivileged user to run PostgreSQL as";
            return;
        }
        user_ = account->pw_name;
    }
    port_ = freePort();
    // Trust authentication is what lets url() and the psql calls connect without a password.
    if (run(bin_ + "/initdb -D " + folder_ + "/data -A trust -U postgres -E UTF8 --locale=C --no-sync >" +
            folder_ + "/initdb.log 2>&1") != 0) {
        why_ = "initdb failed (" + folder_ + "/initdb.log)";
        return;
    }
    ok_ = start();
    if (!ok_)
        why_ = "pg_ctl start failed (" + folder_ + "/log)";
}

TempPostgres::~TempPostgres() {
    // An immediate stop skips the orderly shutdown, which is fine for data deleted next. After an
    // earlier stop() this command fails, and its result is ignored.
    if (ok_)
        run(bin_ + "/pg_ctl -D " + folder_ + "/data -m immediate stop >/dev/null 2>&1");
    if (!folder_.empty()) {
        std::error_code ec;
        fs::remove_all(folder_, ec);
    }
}

int TempPostgres::run(const std::string& command) const {
    // The working folder is the cluster's, which the user can enter.
    const std::string line = "cd " + folder_ + " && " + command;
    // The line is wrapped in single quotes here, so a command must not contain any; start() uses
    // double quotes for its options.
    std::string shell = user_.empty() ? line : "runuser -u " + user_ + " -- /bin/sh -c '" + line + "'";
    const int status = std::system(shell.c_str());
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// -w makes pg_ctl wait, up to 30 seconds, until the server is ready. -k puts the Unix socket in
// the cluster's own folder.
bool TempPostgres::start() {
    // fsync off: the tests kill the server, never the machine.
    return run(bin_ + "/pg_ctl -D " + folder_ + "/data -l " + folder_ + "/log -w -t 30 -o \"-p " +
               std::to_string(port_) + " -k " + folder_ +
               " -c listen_addresses=127.0.0.1 -c fsync=off -c max_connections=200\" start >/dev/null "
               "2>&1") == 0;
}

bool TempPostgres::stop() {
    // A fast stop disconnects clients instead of waiting for them to leave, so it works while a
    // server under test holds connections.
    return run(bin_ + "/pg_ctl -D " + folder_ + "/data -m fast -w stop >/dev/null 2>&1") == 0;
}

std::string TempPostgres::url(const std::string& database) const {
    return "postgresql://postgres@127.0.0.1:" + std::to_string(port_) + "/" + database;
}

bool TempPostgres::sql(const std::string& database, const std::string& command, std::string& out) const {
    const std::string file = folder_ + "/command.sql";
    // Passing the command in a file spares it shell quoting. The temporary stream closes at the
    // end of this statement, so the text is on file before psql reads it.
    std::ofstream(file) << command << "\n";
    // ON_ERROR_STOP turns a failing statement into a failing exit status; psql's error text lands
    // in out with the rows.
    const std::string line = bin_ + "/psql -X -q -At -v ON_ERROR_STOP=1 -h 127.0.0.1 -p " +
                             std::to_string(port_) + " -U postgres -d " + database + " -f " + file + " 2>&1";
    FILE* pipe = popen(line.c_str(), "r");
    if (!pipe)
        return false;
    out.clear();
    char buffer[4096];
    size_t n;
    while ((n = fread(buffer, 1, sizeof buffer, pipe)) > 0)
        out.append(buffer, n);
    return pclose(pipe) == 0;
}

bool TempPostgres::sqlFile(const std::string& database, const std::string& file) const {
    const std::string line = bin_ + "/psql -X -q -v ON_ERROR_STOP=1 -h 127.0.0.1 -p " +
                             std::to_string(port_) + " -U postgres -d " + database + " -f " + file +
                             " >/dev/null 2>&1";
    return std::system(line.c_str()) == 0;
}

std::string TempPostgres::createDatabase() {
    // The counter gives each call its own name, starting with records1. The command connects to
    // postgres, the database initdb creates.
    const std::string name = "records" + std::to_string(++databases_);
    std::string out;
    return sql("postgres", "CREATE DATABASE " + name, out) ? name : "";
}

} // namespace sk::test
