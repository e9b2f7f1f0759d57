#pragma once
// The play driver's commands as they come in on a stream (standard input), a line at a time, checked as
// a script's lines are: a line holding a NUL byte or longer than a command can be is an error as soon
// as its bad byte is read, so endless input without a line break ends too.

#include "app/headless/DriverScript.h"

#include <cstddef>
#include <cstdio>
#include <functional>
#include <optional>
#include <string>

namespace sk {

class DriverInput {
  public:
    // The next byte of the input (0 to 255), or EOF at its end.
    using ByteSource = std::function<int()>;

    explicit DriverInput(ByteSource next) : next_(std::move(next)) {}
    // The bytes of `in`, read as they arrive (a pipe's line is taken before the next is written).
    explicit DriverInput(std::FILE* in);

    enum class Status {
        Line,  // a line read; `command` is empty for a blank line or a comment
        End,   // the input ended
        Error, // a malformed line; `error` names it ("line 3: ...")
    };
    // The next line. After End or Error, only the same again.
    Status next(std::optional<Vec2> screen, std::optional<DriverScript::Command>& command,
                std::string& error);

    // The number of the line last read, 1 for the first.
    int line() const { return line_; }

  private:
    ByteSource next_;
    int line_ = 0;
    std::optional<Status> over_;
    std::string error_;
    // The line being read, kept for its capacity.
    std::string text_;
};

} // namespace sk
