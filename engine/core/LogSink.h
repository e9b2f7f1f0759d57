#pragma once
// A destination for log lines (console, file, memory).

#include <string_view>

namespace sk {

class LogSink {
  public:
    virtual ~LogSink() = default;
    virtual void write(std::string_view text) = 0;
};

} // namespace sk
