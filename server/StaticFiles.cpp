/*
 * Maps a request path to a file below one root folder and builds the full HTTP reply for it in
 * memory. The reply starts with find(), which checks the path and resolves links; then a
 * precompressed sibling may be chosen, the bytes are read whole, and headers are set from them.
 * Only after that is the reply cut down to a 304, a 416 or a 206, because the ETag and the range
 * sizes come from the complete body. The methods read nothing but root_, which the constructor
 * sets, so files are looked up afresh on each request.
 */
#include "server/StaticFiles.h"

#include <algorithm>
#include <cctype>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <system_error>

namespace sk::server {
namespace fs = std::filesystem;

namespace {

std::string lower(std::string_view text) {
    std::string out(text);
    // The lambda takes an unsigned char because std::tolower is undefined for negative values,
    // which a plain char above 127 can be.
    std::transform(out.begin(), out.end(), out.begin(),
                   [](unsigned char c) { return char(std::tolower(c)); });
    return out;
}

// The result is a view into the caller's buffer, so it must not outlive that text. A text of
// blanks alone becomes empty.
std::string_view trimmed(std::string_view text) {
    while (!text.empty() && (text.front() == ' ' || text.front() == '\t'))
        text.remove_prefix(1);
    while (!text.empty() && (text.back() == ' ' || text.back() == '\t'))
        text.remove_suffix(1);
    return text;
}

// False also when fewer bytes arrive than the size measured at the end of the file; `out` may then
// already be resized, so the caller must not use it. An empty file succeeds with an empty `out`.
bool readWhole(const std::string& path, std::string& out) {
    std::ifstream in(path, std::ios::binary);
    if (!in)
        return false;
    in.seekg(0, std::ios::end);
    const std::streamoff size = in.tellg();
    if (size < 0)
        return false;
    out.resize(std::size_t(size));
    in.seekg(0);
    return bool(in.read(out.data(), size));
}

// A strong validator of the bytes sent: FNV-1a over them.
std::string etagOf(std::string_view bytes) {
    // The xor comes before the multiplication, which is what makes this FNV-1a, and the unsigned
    // product wraps at 64 bits by design. Changing either step changes the tag of every file, so
    // clients would download them again.
    uint64_t hash = 14695981039346656037ull;
    for (unsigned char c : bytes) {
        hash ^= c;
        hash *= 1099511628211ull;
    }
    // The quotes are part of the tag: 16 hex digits, two quotes and the terminator take 19 of the
    // 24 bytes.
    char text[24];
    std::snprintf(text, sizeof text, "\"%016llx\"", static_cast<unsigned long long>(hash));
    return text;
}

// Walks the comma-separated list and compares each tag, quotes included, with `etag`. The split
// ignores quoting, which is enough here because etagOf() puts no comma in a tag.
bool matchesIfNoneMatch(std::string_view header, const std::string& etag) {
    std::size_t start = 0;
    // `end` is clamped to the header's size, so the last item sets start to size + 1 and ends the
    // loop. An empty header makes one pass with an empty tag, which matches nothing.
    while (start <= header.size()) {
        const std::size_t end = std::min(header.find(',', start), header.size());
        std::string_view tag = trimmed(header.substr(start, end - start));
        if (tag == "*")
            return true;
        // A weak comparison, as If-None-Match asks.
        if (tag.substr(0, 2) == "W/")
            tag.remove_prefix(2);
        if (tag == etag)
            return true;
        start = end + 1;
    }
    return false;
}

// Three outcomes: not valid means the header is ignored, valid but not satisfiable means 416, and
// both true means 206. `first` and `last` are inclusive offsets and count only in the last case.
struct Range {
    bool valid = false;
    bool satisfiable = true;
    std::size_t first = 0;
    std::size_t last = 0;
};

// One "bytes=a-b", "bytes=a-" or "bytes=-n" range. Several ranges, or anything unreadable, is no
// range at all: the whole file is sent.
Range parseRange(std::string_view header, std::size_t size) {
    Range range;
    header = trimmed(header);
    if (header.substr(0, 6) != "bytes=" || header.find(',') != std::string_view::npos)
        return range;
    const std::string_view wanted = trimmed(header.substr(6));
    const std::size_t dash = wanted.find('-');
    if (dash == std::string_view::npos)
        return range;
    // At most 18 digits are taken, so the value fits in 64 bits and std::stoull cannot throw.
    // Signs, blanks and an empty text are refused too.
    const auto number = [](std::string_view digits, std::size_t& out) {
        if (digits.empty() || digits.size() > 18 ||
            !std::all_of(digits.begin(), digits.end(), [](unsigned char c) { return std::isdigit(c); }))
            return false;
        out = std::stoull(std::string(digits));
        return true;
    };
    const std::string_view from = wanted.substr(0, dash);
    const std::string_view to = wanted.substr(dash + 1);
    std::size_t a = 0;
    std::size_t b = 0;
    // The suffix form counts from the end: "bytes=-500" of 2000 bytes gives 1500 to 1999, and of
    // 300 bytes gives 0 to 299, since the length is capped at the size.
    if (from.empty()) {
        if (!number(to, b))
            return range;
        range.valid = true;
        // An empty file has to leave here, or size - 1 below would wrap around.
        if (b == 0 || size == 0) {
            range.satisfiable = false;
            return range;
        }
        range.first = size - std::min(b, size);
        range.last = size - 1;
        return range;
    }
    // A reversed range such as "bytes=5-2" counts as unreadable, not as unsatisfiable, so it gets
    // the whole file rather than a 416.
    if (!number(from, a) || (!to.empty() && !number(to, b)) || (!to.empty() && b < a))
        return range;
    range.valid = true;
    // This also catches size 0, which keeps the size - 1 below from wrapping.
    if (a >= size) {
        range.satisfiable = false;
        return range;
    }
    range.first = a;
    // An end past the file is clamped: "bytes=900-5000" of 1000 bytes gives 900 to 999.
    range.last = to.empty() ? size - 1 : std::min(b, size - 1);
    return range;
}

constexpr const char* statusPage =
    "<!doctype html>\n<html lang=\"en\"><head><meta "
    "charset=\"utf-8\"><title>stallkeeper-server</title></head>\n"
    "<body><h1>stallkeeper-server</h1><p>The server is running and takes the game's records. It serves "
    "no web build (start it with --web-root DIR to serve one).</p></body></html>\n";

} // namespace

// The root is stored with its links resolved, because find() compares it as a text prefix with a
// resolved file path. When it cannot be resolved, for example because the folder does not exist,
// the absolute path is kept, so enabled() still says true and lookups come out missing.
StaticFiles::StaticFiles(std::string root) {
    if (root.empty())
        return;
    std::error_code error;
    const fs::path canonical = fs::canonical(root, error);
    root_ = error ? fs::absolute(root).lexically_normal().string() : canonical.string();
}

// The text of the path is checked before the file system is touched; the resolved path is checked
// again at the end, since links show only there.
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
    // Remembered rather than returned at once, so that a later ".." still wins: "/.git/../x" is
    // refused, not missing.
    bool hidden = false;
    std::size_t start = 0;
    while (start <= relative.size()) {
        const std::size_t end = std::min(relative.find('/', start), relative.size());
        const std::string_view segment = relative.substr(start, end - start);
        if (segment == "..")
            return {Outcome::refused, {}};
        // ".git", ".env" and their like are never part of a build.
        hidden = hidden || (!segment.empty() && segment.front() == '.');
        start = end + 1;
    }
    if (hidden)
        return {Outcome::missing, {}};

    // For "/" the relative part is empty, the join gives the root folder itself, and index.html is
    // added to it.
    fs::path file = fs::path(root_) / fs::path(relative);
    std::error_code error;
    if (fs::is_directory(file, error))
        file /= "index.html";
    // fs::canonical fails for a path that does not exist, so this one call both resolves links and
    // detects a missing file.
    const fs::path resolved = fs::canonical(file, error);
    if (error || !fs::is_regular_file(resolved, error))
        return {Outcome::missing, {}};
    // A link inside the folder must not lead out of it.
    const std::string resolvedText = resolved.string();
    // The prefix must end at a folder border: with root "/srv/web", the file "/srv/web2/a" shares
    // the prefix but has '2' where '/' is needed. Root "/" is exempt because its own slash is
    // already the border.
    if (resolvedText.compare(0, root_.size(), root_) != 0 ||
        (resolvedText.size() > root_.size() && resolvedText[root_.size()] != '/' && root_ != "/"))
        return {Outcome::refused, {}};
    return {Outcome::found, resolvedText};
}

bool StaticFiles::isHashedName(std::string_view name) {
    // In "app.0123456789abcdef.js" the last dot is at 20, the hash fills 4 to 19 and its leading
    // dot is at 3. A last dot below 18 leaves no room for a stem of one character, a dot and 16
    // digits.
    const std::size_t lastDot = name.rfind('.');
    if (lastDot == std::string_view::npos || lastDot + 1 == name.size() || lastDot < 18)
        return false;
    const std::string_view hash = name.substr(lastDot - 16, 16);
    return name[lastDot - 17] == '.' && lastDot - 17 > 0 && std::all_of(hash.begin(), hash.end(), [](char c) {
               return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f');
           });
}

std::string StaticFiles::pickEncoding(std::string_view accept, bool haveBr, bool haveGzip) {
    // -1 means the header did not name the coding, which differs from a q of 0, a refusal. With
    // "gzip;q=0, *" gzip stays 0 and only br takes the wildcard's 1.
    double br = -1;
    double gzip = -1;
    double any = -1;
    std::size_t start = 0;
    while (start <= accept.size()) {
        const std::size_t end = std::min(accept.find(',', start), accept.size());
        const std::string_view item = trimmed(accept.substr(start, end - start));
        start = end + 1;
        const std::size_t semicolon = item.find(';');
        const std::string name = lower(trimmed(item.substr(0, semicolon)));
        double q = 1;
        if (semicolon != std::string_view::npos) {
            const std::string params = lower(item.substr(semicolon + 1));
            const std::size_t at = params.find("q=");
            if (at != std::string::npos) {
                const std::string value(trimmed(std::string_view(params).substr(at + 2)));
                char* stop = nullptr;
                // strtod needs a terminated string, hence the copy. A value without a readable
                // number counts as 1, as if no q were given.
                q = std::strtod(value.c_str(), &stop);
                if (stop == value.c_str())
                    q = 1;
            }
        }
        if (name == "br")
            br = q;
        else if (name == "gzip" || name == "x-gzip")
            gzip = q;
        else if (name == "*")
            any = q;
    }
    if (br < 0)
        br = any;
    if (gzip < 0)
        gzip = any;
    // The q values only allow or forbid; they do not rank. "br;q=0.1, gzip" still gets br when
    // that sibling exists.
    if (haveBr && br > 0)
        return "br";
    if (haveGzip && gzip > 0)
        return "gzip";
    return "";
}

HttpReply StaticFiles::answer(const HttpRequest& request) const {
    if (root_.empty()) {
        // The address the server prints shows that it runs, rather than a bare 404.
        if (request.path == "/")
            return HttpReply{200,
                             {{"Content-Type", "text/html; charset=utf-8"}, {"Cache-Control", "no-cache"}},
                             statusPage};
        return HttpReply::text(404, "not found");
    }
    const Lookup found = find(request.path);
    if (found.outcome == Outcome::refused)
        return HttpReply::text(400, "bad path");
    if (found.outcome == Outcome::missing)
        return HttpReply::text(404, "not found");

    std::error_code error;
    const bool haveBr = fs::is_regular_file(found.path + ".br", error);
    const bool haveGzip = fs::is_regular_file(found.path + ".gz", error);
    const std::string encoding = pickEncoding(request.header("Accept-Encoding"), haveBr, haveGzip);
    const std::string sent = found.path + (encoding == "br" ? ".br" : encoding == "gzip" ? ".gz" : "");
    HttpReply reply;
    if (!readWhole(sent, reply.body))
        return HttpReply::text(404, "not found");

    // Typed by the original name: the sibling's ".br" or ".gz" ending would give
    // application/octet-stream.
    reply.with("Content-Type", contentType(found.path));
    if (!encoding.empty())
        reply.with("Content-Encoding", encoding);
    // Sent even when the plain file goes out, because a shared cache must not hand that copy to
    // clients that would get another encoding, or the reverse.
    if (haveBr || haveGzip)
        reply.with("Vary", "Accept-Encoding");
    // Hashed over the bytes actually sent, so the plain file and its compressed siblings get
    // different tags.
    const std::string etag = etagOf(reply.body);
    reply.with("ETag", etag);
    const std::string fileName = fs::path(found.path).filename().string();
    reply.with("Cache-Control", isHashedName(fileName) ? "public, max-age=31536000, immutable" : "no-cache");
    if (encoding.empty())
        reply.with("Accept-Ranges", "bytes");

    // Tested before Range, so a client whose copy is current gets a 304 even when it asked for a
    // part.
    if (request.hasHeader("If-None-Match") && matchesIfNoneMatch(request.header("If-None-Match"), etag)) {
        reply.status = 304;
        reply.body.clear();
        return reply;
    }
    if (encoding.empty() && request.hasHeader("Range")) {
        const Range range = parseRange(request.header("Range"), reply.body.size());
        if (range.valid && !range.satisfiable) {
            reply.status = 416;
            reply.with("Content-Range", "bytes */" + std::to_string(reply.body.size()));
            reply.body.clear();
            return reply;
        }
        if (range.valid) {
            reply.status = 206;
            // The total must be taken before the body is cut. For "bytes=-500" of 2000 bytes the
            // header reads "bytes 1500-1999/2000" and 500 bytes remain.
            reply.with("Content-Range", "bytes " + std::to_string(range.first) + "-" +
                                            std::to_string(range.last) + "/" +
                                            std::to_string(reply.body.size()));
            reply.body = reply.body.substr(range.first, range.last - range.first + 1);
        }
    }
    return reply;
}

// Compares the end of the path with case, so ".PNG" falls through to the default.
std::string StaticFiles::contentType(std::string_view path) {
    static constexpr std::pair<std::string_view, std::string_view> types[] = {
        {".html", "text/html; charset=utf-8"},
        {".js", "text/javascript; charset=utf-8"},
        {".wasm", "application/wasm"},
        {".data", "application/octet-stream"},
        {".json", "application/json"},
        {".webmanifest", "application/manifest+json"},
        {".css", "text/css; charset=utf-8"},
        {".png", "image/png"},
        {".svg", "image/svg+xml"},
        {".ico", "image/x-icon"},
        {".txt", "text/plain; charset=utf-8"},
    };
    for (const auto& [extension, type] : types)
        if (path.size() >= extension.size() && path.substr(path.size() - extension.size()) == extension)
            return std::string(type);
    return "application/octet-stream";
}

} // namespace sk::server
