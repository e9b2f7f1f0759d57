#include "server/ReportServer.h"

#include "server/DashboardPage.h"
#include "server/HttpServer.h"

#include <httplib.h>

#include <fstream>
#include <iostream>
#include <sstream>

namespace sk::server {
namespace {

void answer(httplib::Response& res, int status, const std::string& text) {
    res.status = status;
    res.set_content(text, "text/plain; charset=utf-8");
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
            std::string error;
            if (!store_.add(record.table, channel, record.fields, RecordStore::nowUtc(), error)) {
                std::cerr << "cannot store a " << record.table << " record: " << error << "\n";
                answer(res, 500, "not stored");
                return;
            }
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
