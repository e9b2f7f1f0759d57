#pragma once
// A picture held as CPU-side RGBA pixels: generated in code, uploaded on demand, texels readable.

#include "engine/core/Math.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace sk {

class Sprite {
  public:
    Sprite(int width, int height, std::string name = "");

    int width() const { return width_; }
    int height() const { return height_; }
    const std::string& name() const { return name_; }
    // The texel at (x, y), origin bottom left; transparent black outside the picture.
    Rgba pixel(int x, int y) const;
    void setPixel(int x, int y, Rgba color);
    void fill(Rgba color);
    // RGBA8 rows, bottom row first.
    const std::vector<uint8_t>& data() const { return pixels_; }
    // Changes on every write, so a renderer knows when to upload again.
    uint64_t version() const { return version_; }

  private:
    int width_, height_;
    std::string name_;
    std::vector<uint8_t> pixels_;
    uint64_t version_ = 1;
};

using SpritePtr = std::shared_ptr<Sprite>;

} // namespace sk
