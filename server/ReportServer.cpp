#include "server/ReportServer.h"

#include "server/DashboardPage.h"
#include "server/HttpServer.h"

#include <httplib.h>

#include <fstream>
#include <future>
#include <iostream>
#include <sstream>

namespace sk::server {
namespace {

void answer(httplib::Response& res, int status, const std::string& text) {
    res.status = status;
    res.set_content(text, "text/plain; charset=utf-8");
}

std::string queryOf(const std::string& target) {
    const size_t mark = target.find('?');
    return mark == std::string::npos ? "" : target.substr(mark + 1);
}

SummaryApi::Headers headersOf(const httplib::Request& req) {
    return SummaryApi::Headers(req.headers.begin(), req.headers.end());
}

} // namespace

ReportServer::ReportServer(RecordStore& store, FormCheck check, AdSettingsFile adSettings, StaticFiles files)
    : store_(store), check_(std::move(check)), adSettings_(std::move(adSettings)), files_(std::move(files)),
      http_(std::make_unique<HttpServer>()) {
    // Larger bodies are refused (413) before they are read into memory.
    http_->set_payload_max_length(check_.maxBodyBytes());
    routes();
}

ReportServer::~ReportServer() {
    stop();
}

void ReportServer::routes() {
    const auto takeRecord = [this](const char* channel) {
        return [this, channel](const httplib::Request& req, httplib::Response& res) {
            const CheckedRecord record = check_.check(req.get_header_value("Content-Type"), req.body);
            if (!record.ok()) {
                // The reason only: a refused record's fields are not written anywhere.
                std::cerr << "refused " << req.path << ": " << record.status << " " << record.reason << "\n";
                answer(res, record.status, record.reason);
                return;
            }
            // Answered only once the batch holding the record has committed: 503 when it did not.
            auto stored = std::make_shared<std::promise<bool>>();
            auto committed = stored->get_future();
            store_.append({record.table, channel, record.fields, RecordStore::nowUtc()},
                          [stored](bool ok) { stored->set_value(ok); });
            if (!committed.get()) {
                answer(res, 503, "not stored");
                return;
            }
            std::string error;
            if (record.table != "pellinor_app_opening") {
                answer(res, 200, "ok");
                return;
            }
            std::string settings;
            if (!adSettings_.read(settings, error)) {
                std::cerr << "ad settings: " << error << "\n";
                answer(res, 500, "ad settings unavailable");
                return;
            }
            res.status = 200;
            res.set_content(settings, "application/json");
        };
    };
    http_->Post(livePath, takeRecord("live"));
    http_->Post(developmentPath, takeRecord("development"));

    http_->Get(SummaryApi::path, [this](const httplib::Request& req, httplib::Response& res) {
        const SummaryApi::Reply reply =
            summary_ ? summary_->answer("GET", req.path, queryOf(req.target), headersOf(req))
                     : SummaryApi::Reply{404, {}, "not found"};
        res.status = reply.status;
        for (const auto& [name, value] : reply.headers)
            if (name != "Content-Type")
                res.set_header(name, value);
        std::string type = "text/plain; charset=utf-8";
        for (const auto& [name, value] : reply.headers)
            if (name == "Content-Type")
                type = value;
        res.set_content(reply.body, type.c_str());
    });

    DashboardPage::route(*http_);
    http_->Get(R"(/.*)", [this](const httplib::Request& req, httplib::Response& res) {
        const StaticFiles::Lookup found = files_.find(req.path);
        if (found.outcome == StaticFiles::Outcome::refused) {
            answer(res, 400, "bad path");
            return;
        }
        std::ifstream in(found.path, std::ios::binary);
        if (found.outcome == StaticFiles::Outcome::missing || !in) {
            answer(res, 404, "not found");
            return;
        }
        std::ostringstream content;
        content << in.rdbuf();
        res.status = 200;
        res.set_content(content.str(), StaticFiles::contentType(found.path).c_str());
    });
}

void ReportServer::enableSummary(std::string token) {
    summary_ = std::make_unique<SummaryApi>(store_, std::move(token));
}

int ReportServer::bind(const std::string& host, int port) {
    if (port == 0)
        return http_->bind_to_any_port(host);
    return http_->bind_to_port(host, port) ? port : -1;
}

bool ReportServer::serve() {
    return http_->listen_after_bind();
}

void ReportServer::stop() {
    if (http_)
        http_->stop();
}

std::string ReportServer::answerConnection(std::string_view request) {
    return http_->answerConnection(request);
}

bool ReportServer::isRunning() const {
    return http_ && http_->is_running();
}

} // namespace sk::server
