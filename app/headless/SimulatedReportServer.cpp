#include "app/headless/SimulatedReportServer.h"

#include "services/Enum_TableName.h"

namespace sk {

bool SimulatedReportServer::namesTable(std::string_view body, std::string_view table) {
    size_t at = 0;
    while (at <= body.size()) {
        const size_t end = std::min(body.find('&', at), body.size());
        const std::string_view field = body.substr(at, end - at);
        if (field.substr(0, 3) == "tb=")
            return field.substr(3) == table;
        at = end + 1;
    }
    return false;
}

HttpClient::RequestId SimulatedReportServer::post(std::string_view /*url*/, std::string body,
                                                  std::string_view /*contentType*/, Callback callback) {
    HttpResult result;
    result.kind = HttpResultKind::success;
    result.status = 200;
    result.text =
        namesTable(body, enumName(Enum_TableName::pellinor_app_opening)) ? adSettings_ : std::string("ok");
    // Answered on a later pump, never inside post, as the client's contract says.
    pending_.push_back(Pending{std::move(callback), std::move(result)});
    return next_++;
}

void SimulatedReportServer::pump() {
    // Callbacks may post again; those wait for the next pump.
    std::deque<Pending> due;
    due.swap(pending_);
    for (Pending& p : due)
        if (p.callback)
            p.callback(p.result);
}

} // namespace sk
