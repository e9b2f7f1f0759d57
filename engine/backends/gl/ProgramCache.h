#pragma once
// Linked GL programs kept in a file between runs, each under a key of its sources, for one driver: a
// later start hands the driver its own binaries back instead of compiling (on Mesa the first compile
// of a process costs several milliseconds of the launch). Holds bytes only; GlRenderer does the GL.

#include <cstdint>
#include <map>
#include <string>
#include <string_view>

namespace sk {

class ProgramCache {
  public:
    // One program as the driver gave it (glGetProgramBinary).
    struct Binary {
        uint32_t format = 0;
        std::string bytes;
        bool operator==(const Binary&) const = default;
    };
    // Bounds a file read back is held to: anything beyond them is taken as damage, not as programs.
    static constexpr size_t maxPrograms = 64;
    static constexpr size_t maxBinaryBytes = size_t(4) << 20;
    static constexpr size_t maxFileBytes = size_t(16) << 20;

    // The programs kept at `path` for `driver` (its vendor, renderer and version): none when the file
    // is missing, damaged or written for another driver.
    void load(const std::string& path, std::string driver);
    // Writes the file (through a temporary beside it) when a program was put since load; false, with
    // one log line, when it cannot be written.
    bool saveIfChanged();

    // The key of a program made from these sources (its version header, vertex and fragment text).
    static uint64_t keyOf(std::string_view header, std::string_view vertex, std::string_view fragment);
    const Binary* find(uint64_t key) const;
    // Keeps a program, or forgets one (empty bytes) that the driver refused.
    void put(uint64_t key, Binary binary);
    bool changed() const { return changed_; }
    size_t size() const { return binaries_.size(); }

    // The file's contents for the driver given to load, and the reverse: false, leaving the cache
    // empty, for contents that are damaged or for another driver.
    std::string serialize() const;
    bool parse(std::string_view contents);

  private:
    std::string path_;
    std::string driver_;
    std::map<uint64_t, Binary> binaries_;
    bool changed_ = false;
};

} // namespace sk
