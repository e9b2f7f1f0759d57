/*
 * Maps request paths to files under one root folder. The constructor resolves the root once, and
 * each lookup first tests the path as text, then resolves the file on disk and checks that the
 * result still lies under the root. An empty root makes every lookup missing.
 */
#include "server/StaticFiles.h"

#include <filesystem>
#include <system_error>

namespace sk::server {
namespace fs = std::filesystem;

StaticFiles::StaticFiles(std::string root) {
    if (root.empty())
        return;
    std::error_code error;
    // Links in the root are resolved here because lookups compare it with fully resolved file
    // paths. A root that cannot be resolved falls back to its absolute form.
    const fs::path canonical = fs::canonical(root, error);
    root_ = error ? fs::absolute(root).lexically_normal().string() : canonical.string();
}

StaticFiles::Lookup StaticFiles::find(std::string_view requestPath) const {
    if (root_.empty())
        return {Outcome::missing, {}};
    if (requestPath.empty() || requestPath.front() != '/' ||
        requestPath.find('\\') != std::string_view::npos || requestPath.find('\0') != std::string_view::npos)
        return {Outcome::refused, {}};
    std::string_view relative = requestPath.substr(1);
    // "//etc/passwd" would be an absolute path once joined.
    if (!relative.empty() && relative.front() == '/')
        return {Outcome::refused, {}};
    std::size_t start = 0;
    // The <= also visits the empty part after a trailing slash. "a/../b" is cut into "a", then
    // "..", and refused; a name such as "..." passes.
    while (start <= relative.size()) {
        const std::size_t end = std::min(relative.find('/', start), relative.size());
        if (relative.substr(start, end - start) == "..")
            return {Outcome::refused, {}};
        start = end + 1;
    }

    fs::path file = fs::path(root_) / fs::path(relative);
    std::error_code error;
    if (fs::is_directory(file, error))
        file /= "index.html";
    // Resolving fails for a file that does not exist, so that case ends as missing.
    const fs::path resolved = fs::canonical(file, error);
    if (error || !fs::is_regular_file(resolved, error))
        return {Outcome::missing, {}};
    // A link inside the folder must not lead out of it.
    const std::string resolvedText = resolved.string();
    // A matching prefix is not enough: with root "/srv/web", the file "/srv/web-old/a" matches it,
    // but the next character is '-' and not '/'. The root "/" already ends in the separator, so it
    // is exempt.
    if (resolvedText.compare(0, root_.size(), root_) != 0 ||
        (resolvedText.size() > root_.size() && resolvedText[root_.size()] != '/' && root_ != "/"))
        return {Outcome::refused, {}};
    return {Outcome::found, resolvedText};
}

std::string StaticFiles::contentType(std::string_view path) {
    static constexpr std::pair<std::string_view, std::string_view> types[] = {
        {".html", "text/html; charset=utf-8"},
        {".js", "text/javascript; charset=utf-8"},
        {".wasm", "application/wasm"},
        {".data", "application/octet-stream"},
        {".json", "application/json"},
        {".css", "text/css; charset=utf-8"},
        {".png", "image/png"},
        {".svg", "image/svg+xml"},
        {".ico", "image/x-icon"},
        {".txt", "text/plain; charset=utf-8"},
    };
    // Compares endings with case, so ".PNG" gets the fallback type. No entry is the ending of
    // another, so their order does not matter.
    for (const auto& [extension, type] : types)
        if (path.size() >= extension.size() && path.substr(path.size() - extension.size()) == extension)
            return std::string(type);
    return "application/octet-stream";
}

} // namespace sk::server
