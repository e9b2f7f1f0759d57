#pragma once
// A picture held as CPU-side RGBA pixels: generated in code, uploaded on demand, texels readable.

#include "engine/core/Math.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace sk {

class Sprite {
  public:
    Sprite(int width, int height, std::string name = "");
    // A picture that `painter` paints (with setPixel and fill, from transparent black) the first time
    // its texels are read or written: a sprite that is only held (by a hidden template, in a run that
    // draws nothing) costs neither the painting nor its pixels. The result is the same as painting at
    // once.
    Sprite(int width, int height, std::string name, std::function<void(Sprite&)> painter);

    int width() const { return width_; }
    int height() const { return height_; }
    const std::string& name() const { return name_; }
    // The texel at (x, y), origin bottom left; transparent black outside the picture.
    Rgba pixel(int x, int y) const;
    void setPixel(int x, int y, Rgba color);
    void fill(Rgba color);
    // RGBA8 rows, bottom row first.
    const std::vector<uint8_t>& data() const {
        paint();
        return pixels_;
    }
    // Changes on every write, so a renderer knows when to upload again.
    uint64_t version() const {
        paint();
        return version_;
    }
    // False while a painter has yet to run.
    bool painted() const { return !painter_; }

  private:
    // Runs the painter, once.
    void paint() const;

    int width_, height_;
    std::string name_;
    // Painted on first use: filled in by a const reader.
    mutable std::vector<uint8_t> pixels_;
    mutable uint64_t version_ = 1;
    mutable std::function<void(Sprite&)> painter_;
};

using SpritePtr = std::shared_ptr<Sprite>;

} // namespace sk
