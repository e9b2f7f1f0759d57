/*
 * Encodes RGBA8 pixels to PNG bytes in memory, and writes files from those same bytes. Both entry
 * points check the size first, because the encoder gets a bare pointer and would read w * h * 4
 * bytes whatever the vector holds.
 */
#include "engine/backends/gl/PngWriter.h"

#include "engine/core/Log.h"

#define STB_IMAGE_WRITE_STATIC
#define STB_IMAGE_WRITE_IMPLEMENTATION
#include <stb_image_write.h>

#include <cstdio>

namespace sk {

namespace {

bool sizeMatches(int w, int h, const std::vector<uint8_t>& rgba) {
    // The signs are tested first, since a negative size would turn huge as size_t. A 2 x 3 picture
    // needs 24 bytes.
    return w > 0 && h > 0 && size_t(w) * size_t(h) * 4 == rgba.size();
}

void appendBytes(void* context, void* data, int size) {
    auto* out = static_cast<std::vector<uint8_t>*>(context);
    const auto* bytes = static_cast<const uint8_t*>(data);
    out->insert(out->end(), bytes, bytes + size);
}

} // namespace

std::vector<uint8_t> encodePng(int w, int h, const std::vector<uint8_t>& rgba) {
    std::vector<uint8_t> out;
    if (!sizeMatches(w, h, rgba))
        return out;
    if (!stbi_write_png_to_func(appendBytes, &out, w, h, 4, rgba.data(), w * 4))
        out.clear();
    return out;
}

bool writePng(const std::string& path, int w, int h, const std::vector<uint8_t>& rgba) {
    if (!sizeMatches(w, h, rgba)) {
        Log::warn("png: " + std::to_string(w) + " x " + std::to_string(h) + " does not match " +
                  std::to_string(rgba.size()) + " bytes");
        return false;
    }
    const std::vector<uint8_t> bytes = encodePng(w, h, rgba);
    // A failed encoding skips fopen, so a file already at the path is not truncated.
    std::FILE* f = bytes.empty() ? nullptr : std::fopen(path.c_str(), "wb");
    if (!f) {
        Log::warn("png: cannot write " + path);
        return false;
    }
    const bool ok = std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
    // Closing flushes buffered bytes, so a full disk may show only here.
    if (std::fclose(f) != 0 || !ok) {
        Log::warn("png: cannot write " + path);
        return false;
    }
    return true;
}

} // namespace sk
