#pragma once
// The server's lines on standard error, each written whole in one write, so the lines of several
// threads never interleave.

#include <string_view>

namespace sk::server {

class ServerLog {
  public:
    static void line(std::string_view text);
    // No lines at all (the fuzz target's millions of refusals).
    static void silence(bool quiet);
};

} // namespace sk::server
