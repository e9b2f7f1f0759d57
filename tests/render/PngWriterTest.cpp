/*
 * Checks the PNG encoder by decoding its output with stb_image and comparing it with the source
 * pixels. The file writer is then held to the encoder: what it puts on disk must equal the encoded
 * bytes.
 */
#include "engine/backends/gl/PngWriter.h"

#include "engine/core/Log.h"
#include "engine/core/ScopedLogCapture.h"

#define STB_IMAGE_STATIC
#define STB_IMAGE_IMPLEMENTATION
#include <stb_image.h>

#include <cstdio>
#include <filesystem>
#include <gtest/gtest.h>

namespace sk {
namespace {

// 3 x 2, every pixel different, rows top first; alpha varies too.
const std::vector<uint8_t> picture = {
    255, 0,  0,  255, 0,   255, 0,  255, 0,   0,   255, 255, // top row
    10,  20, 30, 128, 200, 100, 50, 0,   255, 255, 255, 255, // bottom row
};

// Asks for four channels whatever the file holds, so the result compares directly with RGBA input.
// Data that can't be decoded gives an empty vector.
std::vector<uint8_t> decode(const std::vector<uint8_t>& png, int& w, int& h) {
    int channels = 0;
    stbi_uc* data = stbi_load_from_memory(png.data(), int(png.size()), &w, &h, &channels, 4);
    std::vector<uint8_t> out;
    if (data)
        out.assign(data, data + size_t(w) * size_t(h) * 4);
    stbi_image_free(data);
    return out;
}

TEST(PngWriter, RoundTripKeepsEveryPixelAndTheRowOrder) {
    const auto png = encodePng(3, 2, picture);
    int w = 0, h = 0;
    EXPECT_EQ(decode(png, w, h), picture);
    EXPECT_EQ(w, 3);
    EXPECT_EQ(h, 2);

    const auto path = (std::filesystem::temp_directory_path() / "sk_png_writer_test.png").string();
    ASSERT_TRUE(writePng(path, 3, 2, picture));
    std::FILE* f = std::fopen(path.c_str(), "rb");
    ASSERT_NE(f, nullptr);
    // The 16 spare bytes let a file that is too long show up as a difference instead of being cut
    // to the expected length.
    std::vector<uint8_t> file(png.size() + 16);
    file.resize(std::fread(file.data(), 1, file.size(), f));
    std::fclose(f);
    std::filesystem::remove(path);
    EXPECT_EQ(file, png);
}

TEST(PngWriter, RefusesSizesThatDoNotMatchAndUnwritablePaths) {
    ScopedLogCapture log;
    // The picture has 24 bytes and 2 x 2 needs 16. For -3 x -2 the product is 6 pixels, exactly 24
    // bytes, so the signs must be checked as well as the length.
    EXPECT_TRUE(encodePng(2, 2, picture).empty());
    EXPECT_TRUE(encodePng(0, 0, {}).empty());
    EXPECT_TRUE(encodePng(-3, -2, picture).empty());
    EXPECT_FALSE(writePng("/tmp/never.png", 4, 2, picture));
    EXPECT_FALSE(writePng("/nonexistent-folder/shot.png", 3, 2, picture));
    EXPECT_TRUE(log.contains("png: cannot write /nonexistent-folder/shot.png"));
}

} // namespace
} // namespace sk
