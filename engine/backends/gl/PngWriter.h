#pragma once
// Writing screenshots: RGBA8 pixels to a PNG file or to PNG bytes in memory.

#include <cstdint>
#include <string>
#include <vector>

namespace sk {

// False (and logged) when the size does not match the pixels or the file cannot be written.
bool writePng(const std::string& path, int w, int h, const std::vector<uint8_t>& rgbaTopRowFirst);
// The PNG file's bytes; empty when the size does not match the pixels.
std::vector<uint8_t> encodePng(int w, int h, const std::vector<uint8_t>& rgbaTopRowFirst);

} // namespace sk
