#pragma once
// The maker's summary of the stored records as JSON (/api/summary): openings with new and returning
// players, the level funnel, purchases per level, ad shows and the rating prompt's outcomes, computed
// in SQL on either backend. Open only to a request that carries the dashboard token.

#include "server/RecordStore.h"

#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace sk::server {

class SummaryApi {
  public:
    static constexpr const char* path = "/api/summary";
    // The setting (an environment variable of the server) that holds the token; none means no API.
    static constexpr const char* tokenSetting = "STALLKEEPER_DASHBOARD_TOKEN";

    struct Reply {
        int status = 200;
        std::vector<std::pair<std::string, std::string>> headers;
        std::string body;
    };
    using Headers = std::vector<std::pair<std::string, std::string>>;

    // An empty token switches the API off: every request is answered 404.
    SummaryApi(const RecordStore& store, std::string token);

    bool enabled() const { return !token_.empty(); }
    // `target` is the request's path; `query` what follows its '?' (without it).
    Reply answer(std::string_view method, std::string_view target, std::string_view query,
                 const Headers& headers) const;
    // The summary itself, by "day" or "hour" (UTC). False, with `error` set, when it cannot be read.
    bool summary(std::string_view by, std::string& json, std::string& error) const;

    // Compares without a shortcut at the first difference, so the time taken tells nothing of the token.
    static bool sameToken(std::string_view given, std::string_view expected);

  private:
    const RecordStore& store_;
    std::string token_;
};

} // namespace sk::server
