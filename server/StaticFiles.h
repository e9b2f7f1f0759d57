#pragma once
// The web build's files served from one folder, so the game and its server share an origin: each
// file or its precompressed sibling by what the client accepts, with cache headers by its name.

#include "server/HttpReply.h"
#include "server/HttpRequest.h"

#include <optional>
#include <string>
#include <string_view>

namespace sk::server {

class StaticFiles {
  public:
    // `root` "" serves nothing.
    explicit StaticFiles(std::string root);

    enum class Outcome { found, missing, refused };
    struct Lookup {
        Outcome outcome = Outcome::missing;
        // The file to send when found.
        std::string path;
    };

    // The file for a decoded request path ("/" and folders give their index.html). Refused: a path that
    // is not absolute, names ".." or an absolute path after the first "/", holds a backslash or a NUL, or
    // leads outside the folder through a link. Missing: a file or folder whose name starts with ".".
    Lookup find(std::string_view requestPath) const;
    // The reply to a GET or HEAD of `request.path`: the file (or its ".br"/".gz" sibling, or one byte
    // range of it), 304 when the client's copy is current, 400 for a refused path, 404 for a missing one.
    HttpReply answer(const HttpRequest& request) const;
    // The content type by extension (".wasm" as application/wasm), else application/octet-stream.
    static std::string contentType(std::string_view path);
    // "<stem>.<16 lowercase hex>.<ext>": a name that changes with its content, cached for a year.
    static bool isHashedName(std::string_view fileName);
    // The encoding to send ("br", "gzip" or "" for the file itself) for an Accept-Encoding header,
    // given which siblings exist; br before gzip, neither when its q is 0.
    static std::string pickEncoding(std::string_view acceptEncoding, bool haveBr, bool haveGzip);

    bool enabled() const { return !root_.empty(); }

  private:
    std::string root_;
};

} // namespace sk::server
