#pragma once
// The maker's server inside the program for autoplay runs: every report is answered "ok" on the next
// pump, the start-up record with the shipped ad settings, and nothing leaves the process.

#include "engine/services/HttpClient.h"

#include <deque>
#include <string>
#include <string_view>

namespace sk {

class SimulatedReportServer : public HttpClient {
  public:
    // `adSettings`: the reply to the start-up record (the server's ad-settings file as it ships).
    explicit SimulatedReportServer(std::string adSettings) : adSettings_(std::move(adSettings)) {}

    // The server's ad-settings file as it ships (server/ad-settings.json), compiled into the program
    // (cmake/ShippedTexts.cmake), so a program moved away from the source tree answers the same.
    static std::string_view shippedAdSettings();

    RequestId post(std::string_view url, std::string body, std::string_view contentType,
                   Callback callback) override;
    void pump() override;
    std::size_t inFlight() const override { return pending_.size(); }
    void cancelAll() override { pending_.clear(); }

    // Whether a form body names `table` as its "tb" field.
    static bool namesTable(std::string_view body, std::string_view table);

  private:
    struct Pending {
        Callback callback;
        HttpResult result;
    };
    std::string adSettings_;
    std::deque<Pending> pending_;
    RequestId next_ = 1;
};

} // namespace sk
