#pragma once
// A PostgreSQL cluster of its own for a test: initdb and pg_ctl in a temporary folder, on a free port of
// 127.0.0.1, run as an unprivileged user when the test runs as root (both programs refuse root).

#include <string>

namespace sk::test {

class TempPostgres {
  public:
    // The folder of initdb and pg_ctl (the newest installed version), "" when PostgreSQL is missing.
    static std::string binaries();
    // A port of 127.0.0.1 free a moment ago (0 when none could be had).
    static int freePort();

    TempPostgres();
    ~TempPostgres();
    TempPostgres(const TempPostgres&) = delete;
    TempPostgres& operator=(const TempPostgres&) = delete;

    bool ok() const { return ok_; }
    const std::string& why() const { return why_; }
    int port() const { return port_; }
    std::string url(const std::string& database = "postgres") const;

    // A fresh database; its name is returned ("" on failure).
    std::string createDatabase();
    // psql -At on `database`: the printed rows. False when psql failed.
    bool sql(const std::string& database, const std::string& command, std::string& out) const;
    // Applies a file of SQL with psql (stops at the first error).
    bool sqlFile(const std::string& database, const std::string& file) const;
    bool stop();
    bool start();

  private:
    // `command` as the cluster's user (a shell line); its exit status.
    int run(const std::string& command) const;

    std::string bin_;
    std::string folder_;
    std::string user_;
    int port_ = 0;
    int databases_ = 0;
    bool ok_ = false;
    std::string why_;
};

} // namespace sk::test
