/*
 * Keeps the binaries of linked programs in a map keyed by a hash of their sources, and carries
 * them between runs in one file. load comes first: it sets the path and the driver string that
 * serialize writes and parse compares. After that find and put work on the map alone, and put
 * marks real changes so that saveIfChanged can skip the disk when nothing is new. A file that
 * fails a check in parse is refused whole, which leaves an empty map.
 */
#include "engine/backends/gl/ProgramCache.h"

#include "engine/core/Log.h"

#include <cstdio>
#include <cstring>

namespace sk {

namespace {

constexpr std::string_view magic = "SKGLPRG1";

// FNV-1a, 64 bits: the keys of sources and the check of each binary's bytes.
uint64_t fnv(std::string_view bytes, uint64_t hash = 14695981039346656037ull) {
    for (const char c : bytes) {
        hash ^= uint8_t(c);
        hash *= 1099511628211ull;
    }
    return hash;
}

// Values are stored in the machine's own byte order, and read copies them back the same way.
template <class T>
void write(std::string& out, T value) {
    char raw[sizeof(T)];
    std::memcpy(raw, &value, sizeof(T));
    out.append(raw, sizeof(T));
}

// Reads from the front of `in`, which it shortens; false when too little is left.
template <class T>
bool read(std::string_view& in, T& value) {
    if (in.size() < sizeof(T))
        return false;
    // memcpy, because a value after a string of arbitrary length may sit at an unaligned address.
    std::memcpy(&value, in.data(), sizeof(T));
    in.remove_prefix(sizeof(T));
    return true;
}

// `bytes` becomes a view into the input, not a copy, so it lasts only as long as the buffer behind
// it.
bool readBytes(std::string_view& in, size_t count, std::string_view& bytes) {
    if (in.size() < count)
        return false;
    bytes = in.substr(0, count);
    in.remove_prefix(count);
    return true;
}

} // namespace

uint64_t ProgramCache::keyOf(std::string_view header, std::string_view vertex, std::string_view fragment) {
    // Lengths between the parts, so moving text from one part to the next changes the key.
    uint64_t hash = fnv(header);
    hash = fnv(std::to_string(header.size()) + "|" + std::to_string(vertex.size()), hash);
    hash = fnv(vertex, hash);
    return fnv(fragment, hash);
}

// The pointer leads into the map: a later put under this key, or a load, changes or ends what it
// points to.
const ProgramCache::Binary* ProgramCache::find(uint64_t key) const {
    const auto it = binaries_.find(key);
    return it == binaries_.end() ? nullptr : &it->second;
}

void ProgramCache::put(uint64_t key, Binary binary) {
    if (binary.bytes.empty() || binary.bytes.size() > maxBinaryBytes) {
        // erase stands on the left of || so that it runs even when changed_ is already true.
        changed_ = binaries_.erase(key) > 0 || changed_;
        return;
    }
    // A full cache still replaces keys it holds but takes no new ones, so the count stays within
    // what parse accepts.
    if (binaries_.size() >= maxPrograms && !binaries_.count(key))
        return;
    Binary& kept = binaries_[key];
    // An identical binary causes no rewrite. A new key starts with empty bytes, which cannot equal
    // the non-empty binary, so it counts as a change.
    if (kept == binary)
        return;
    kept = std::move(binary);
    changed_ = true;
}

std::string ProgramCache::serialize() const {
    // parse reads these fields in exactly this order and with these widths, so the two must change
    // together.
    std::string out(magic);
    write(out, uint32_t(driver_.size()));
    out += driver_;
    write(out, uint32_t(binaries_.size()));
    for (const auto& [key, binary] : binaries_) {
        write(out, key);
        write(out, binary.format);
        write(out, uint32_t(binary.bytes.size()));
        write(out, fnv(binary.bytes));
        out += binary.bytes;
    }
    return out;
}

bool ProgramCache::parse(std::string_view in) {
    binaries_.clear();
    std::map<uint64_t, Binary> found;
    std::string_view head, driver;
    uint32_t driverSize = 0, count = 0;
    if (!readBytes(in, magic.size(), head) || head != magic || !read(in, driverSize) ||
        !readBytes(in, driverSize, driver) || driver != driver_ || !read(in, count) || count > maxPrograms)
        return false;
    for (uint32_t i = 0; i < count; ++i) {
        uint64_t key = 0, check = 0;
        uint32_t format = 0, size = 0;
        std::string_view bytes;
        // The size is checked against its limit before any bytes are taken, and the hash catches
        // bytes altered on disk.
        if (!read(in, key) || !read(in, format) || !read(in, size) || size == 0 || size > maxBinaryBytes ||
            !read(in, check) || !readBytes(in, size, bytes) || fnv(bytes) != check)
            return false;
        found[key] = Binary{format, std::string(bytes)};
    }
    if (!in.empty())
        return false;
    // Entries are gathered in `found` and moved over only here, so a file damaged halfway leaves
    // no partial set.
    binaries_ = std::move(found);
    return true;
}

void ProgramCache::load(const std::string& path, std::string driver) {
    path_ = path;
    driver_ = std::move(driver);
    binaries_.clear();
    changed_ = false;
    // stdio rather than streams: streams bring the whole locale library into the web build.
    std::FILE* file = std::fopen(path.c_str(), "rb");
    if (!file)
        return;
    std::string contents;
    char chunk[16384];
    size_t got = 0;
    while ((got = std::fread(chunk, 1, sizeof chunk, file)) > 0) {
        contents.append(chunk, got);
        if (contents.size() > maxFileBytes) {
            std::fclose(file);
            return;
        }
    }
    std::fclose(file);
    // A damaged or foreign file is written again, whole, once the programs are linked.
    if (!parse(contents))
        changed_ = true;
}

bool ProgramCache::saveIfChanged() {
    if (!changed_ || path_.empty())
        return true;
    // Cleared before writing, so a failed save is not tried again until something else changes.
    changed_ = false;
    // The contents go to a side file that is renamed once complete, so an interrupted write does
    // not leave half a cache at path_.
    const std::string temporary = path_ + ".tmp";
    {
        std::FILE* file = std::fopen(temporary.c_str(), "wb");
        const std::string contents = serialize();
        const bool written =
            file && std::fwrite(contents.data(), 1, contents.size(), file) == contents.size();
        // Closed even after a short write, and before the file is renamed or removed.
        const bool closed = file && std::fclose(file) == 0;
        if (!written || !closed) {
            Log::warn("renderer: cannot write the program cache " + temporary);
            std::remove(temporary.c_str());
            return false;
        }
    }
    if (std::rename(temporary.c_str(), path_.c_str()) != 0) {
        Log::warn("renderer: cannot replace the program cache " + path_);
        std::remove(temporary.c_str());
        return false;
    }
    return true;
}

} // namespace sk
