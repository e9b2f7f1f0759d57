#pragma once
// Reading a whole file that a program is pointed at (a font, a script, a level file) with a limit on
// its size, so a wrong path (a huge file, a device, a pipe) fails with a message instead of taking all
// memory or waiting for ever.

#include <cstddef>
#include <string>

namespace sk {

class CappedFile {
  public:
    // Limits for the files the programs read: far above what each holds, far below harm.
    static constexpr size_t fontLimit = 64u << 20;
    static constexpr size_t textLimit = 4u << 20;

    // The whole of the regular file at `path` into `out` when it holds at most `maxBytes`. False, with
    // `error` saying why and `out` empty, when it cannot be read, is not a regular file, or is larger.
    static bool read(const std::string& path, size_t maxBytes, std::string& out, std::string& error);
};

} // namespace sk
