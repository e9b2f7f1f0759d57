#include "server/ReportServer.h"

#include "server/DashboardPage.h"
#include "server/ServerLog.h"

#include <boost/asio/post.hpp>

#include <sched.h>

#include <algorithm>
#include <thread>

namespace sk::server {

ReportServer::ReportServer(RecordStore& store, FormCheck check, AdSettingsFile adSettings, StaticFiles files,
                           OriginPolicy origins, HttpLimits limits)
    : store_(store), check_(std::move(check)), adSettings_(std::move(adSettings)), files_(std::move(files)),
      origins_(std::move(origins)) {
    // Larger bodies are refused (413) as soon as they pass the cap, chunked or not.
    limits.maxBodyBytes = check_.maxBodyBytes();
    routes_ = {
        {"POST", livePath,
         [this](const HttpRequest& r, HttpServer::Respond respond) {
             takeRecord(r, "live", std::move(respond));
         }},
        {"POST", developmentPath,
         [this](const HttpRequest& r, HttpServer::Respond respond) {
             takeRecord(r, "development", std::move(respond));
         }},
        {"GET", SummaryApi::path,
         [this](const HttpRequest& r, HttpServer::Respond respond) { summaryLater(r, std::move(respond)); }},
        {"GET", nullptr, now([this](const HttpRequest& r) { return pageOrFile(r); })},
        {"HEAD", nullptr, now([this](const HttpRequest& r) { return files_.answer(r); })},
    };
    http_ = std::make_unique<HttpServer>(
        [this](HttpRequest request, HttpServer::Respond respond) {
            route(std::move(request), std::move(respond));
        },
        limits);
}

ReportServer::~ReportServer() {
    stop();
    // Records still in the store's queue are answered (their replies dropped) before the connections
    // those answers go to are.
    std::unique_lock lock(pendingMutex_);
    settled_.wait(lock, [this] { return pending_ == 0; });
    lock.unlock();
    http_.reset();
}

unsigned ReportServer::ioThreads() {
    // Twice the cores this process may run on (a taskset or a container's share, not the machine's):
    // a loop waiting for a post's commit to come back leaves its core to another loop, which measured
    // 20 % more posts a second at 128 connections on two cores than one loop a core.
    unsigned cores = std::thread::hardware_concurrency();
    cpu_set_t allowed;
    if (sched_getaffinity(0, sizeof allowed, &allowed) == 0)
        cores = unsigned(CPU_COUNT(&allowed));
    return std::clamp(2 * cores, 2u, 4u);
}

void ReportServer::route(HttpRequest request, HttpServer::Respond respond) {
    // A table of exact paths first, then each method's catch-all (a null path).
    for (const Entry& entry : routes_)
        if (entry.path && request.method == entry.method && request.path == entry.path)
            return entry.route(request, std::move(respond));
    for (const Entry& entry : routes_)
        if (!entry.path && request.method == entry.method)
            return entry.route(request, std::move(respond));
    respond(HttpReply::text(404, "not found"));
}

void ReportServer::takeRecord(const HttpRequest& request, const char* channel, HttpServer::Respond respond) {
    if (!origins_.admits(request.header("Origin"), request.header("Host"))) {
        ServerLog::line("refused " + request.path + ": 403 a page of another origin");
        return respond(HttpReply::text(403, "origin not allowed"));
    }
    CheckedRecord record = check_.check(request.header("Content-Type"), request.body);
    if (!record.ok()) {
        // The reason only: a refused record's fields are not written anywhere.
        ServerLog::line("refused " + request.path + ": " + std::to_string(record.status) + " " +
                        record.reason);
        return respond(HttpReply::text(record.status, record.reason));
    }
    // Read before storing, on this I/O thread, so the store's writer thread does no file work.
    std::string settings;
    std::string error;
    const bool opening = record.table == "pellinor_app_opening";
    const bool settingsRead = !opening || adSettings_.read(settings, error);
    if (!settingsRead)
        ServerLog::line("ad settings: " + error);
    {
        std::lock_guard lock(pendingMutex_);
        ++pending_;
    }
    std::string table = record.table;
    // Answered on the writer thread once the batch has committed or failed; the session takes the reply
    // back onto its connection's loop.
    store_.append({std::move(record.table), channel, std::move(record.fields), RecordStore::nowUtc()},
                  [this, table = std::move(table), opening, settingsRead, settings = std::move(settings),
                   respond = std::move(respond)](bool stored) mutable {
                      respond(reply(table, stored, opening, settingsRead, std::move(settings)));
                      std::lock_guard lock(pendingMutex_);
                      if (--pending_ == 0)
                          settled_.notify_all();
                  });
}

HttpReply ReportServer::reply(const std::string& table, bool stored, bool opening, bool settingsRead,
                              std::string settings) {
    if (!stored) {
        ServerLog::line("cannot store a " + table + " record");
        // Not stored, so never a success.
        return HttpReply::text(503, "not stored");
    }
    if (!opening)
        return HttpReply::text(200, "ok");
    // The record is kept even when the settings cannot be given.
    if (!settingsRead)
        return HttpReply::text(500, "ad settings unavailable");
    HttpReply answer;
    answer.with("Content-Type", "application/json");
    answer.body = std::move(settings);
    return answer;
}

HttpReply ReportServer::pageOrFile(const HttpRequest& request) const {
    // The maker's dashboard is built into the server; every other GET is a file of the web root.
    if (std::optional<DashboardPage::Reply> page = DashboardPage::answer(request.path)) {
        HttpReply reply;
        reply.status = page->status;
        reply.headers = std::move(page->headers);
        reply.with("Content-Type", page->contentType);
        reply.body = std::move(page->body);
        return reply;
    }
    return files_.answer(request);
}

void ReportServer::summaryLater(const HttpRequest& request, HttpServer::Respond respond) {
    {
        std::lock_guard lock(pendingMutex_);
        ++pending_;
    }
    boost::asio::post(queries_, [this, request, respond = std::move(respond)]() mutable {
        respond(summary(request));
        std::lock_guard lock(pendingMutex_);
        if (--pending_ == 0)
            settled_.notify_all();
    });
}

HttpReply ReportServer::summary(const HttpRequest& request) const {
    if (!summary_)
        return HttpReply::text(404, "not found");
    SummaryApi::Reply answer = summary_->answer(request.method, request.path, request.query, request.headers);
    HttpReply reply;
    reply.status = answer.status;
    reply.headers = std::move(answer.headers);
    reply.body = std::move(answer.body);
    return reply;
}

void ReportServer::enableSummary(std::string token) {
    summary_ = std::make_unique<SummaryApi>(store_, std::move(token));
}

int ReportServer::bind(const std::string& host, int port) {
    const int bound = http_->bind(host, port);
    if (bound > 0)
        origins_.allow("http://" + (host.find(':') != std::string::npos ? "[" + host + "]" : host) + ":" +
                       std::to_string(bound));
    return bound;
}

bool ReportServer::serve() {
    return http_->serve(ioThreads());
}

void ReportServer::stop() {
    if (http_)
        http_->stop();
}

std::string ReportServer::answerConnection(std::string_view request) {
    return http_->answerConnection(request);
}

bool ReportServer::isRunning() const {
    return http_ && http_->isRunning();
}

} // namespace sk::server
