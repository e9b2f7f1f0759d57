#pragma once
// Which web pages may post records: a post that names its page's origin is taken only from the
// server's own origin (as the client reached it, or as the server printed it) and from the origins
// the maker listed. Posts without an Origin (the game's native client) are not a page's and pass.

#include <string>
#include <string_view>
#include <vector>

namespace sk::server {

class OriginPolicy {
  public:
    OriginPolicy() = default;
    explicit OriginPolicy(std::vector<std::string> allowed);

    // Adds an origin ("http://127.0.0.1:8000"); case and a trailing "/" do not matter.
    void allow(std::string_view origin);
    // `origin` "" when the request carries none; `host` its Host header.
    bool admits(std::string_view origin, std::string_view host) const;

    // Lower case, no trailing "/".
    static std::string normalized(std::string_view origin);

  private:
    std::vector<std::string> allowed_;
};

} // namespace sk::server
