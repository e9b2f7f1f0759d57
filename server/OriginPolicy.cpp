#include "server/OriginPolicy.h"

#include <algorithm>
#include <cctype>

namespace sk::server {

OriginPolicy::OriginPolicy(std::vector<std::string> allowed) {
    for (const std::string& origin : allowed)
        allow(origin);
}

std::string OriginPolicy::normalized(std::string_view origin) {
    std::string out(origin);
    std::transform(out.begin(), out.end(), out.begin(),
                   [](unsigned char c) { return char(std::tolower(c)); });
    while (!out.empty() && (out.back() == '/' || out.back() == ' '))
        out.pop_back();
    return out;
}

void OriginPolicy::allow(std::string_view origin) {
    const std::string normal = normalized(origin);
    if (!normal.empty() && std::find(allowed_.begin(), allowed_.end(), normal) == allowed_.end())
        allowed_.push_back(normal);
}

bool OriginPolicy::admits(std::string_view origin, std::string_view host) const {
    if (origin.empty())
        return true;
    const std::string normal = normalized(origin);
    // The page came from this server when its origin is what the client reached. The server speaks
    // plain HTTP only, so the scheme is "http".
    if (!host.empty() && normal == normalized("http://" + std::string(host)))
        return true;
    return std::find(allowed_.begin(), allowed_.end(), normal) != allowed_.end();
}

} // namespace sk::server
