#pragma once
// The web build's files served from one folder, so the game and its server share an origin.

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
    // leads outside the folder through a link.
    Lookup find(std::string_view requestPath) const;
    // The content type by extension (".wasm" as application/wasm), else application/octet-stream.
    static std::string contentType(std::string_view path);

    bool enabled() const { return !root_.empty(); }

  private:
    std::string root_;
};

} // namespace sk::server
