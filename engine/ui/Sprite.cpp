/*
 * Holds a picture as RGBA bytes and puts off a painter's work until the picture is first used.
 * Reading or writing a texel goes through paint(), which allocates the zeroed buffer and runs the
 * painter on the sprite itself. Each write that lands then raises the version, which tells a
 * renderer to upload again.
 */
#include "engine/ui/Sprite.h"

#include <algorithm>

namespace sk {

namespace {
uint8_t toByte(float v) {
    // Adding 0.5 before the truncating cast rounds to the nearest byte: 0.5 gives 127.5 + 0.5 =
    // 128.
    return uint8_t(std::clamp(v, 0.0f, 1.0f) * 255.0f + 0.5f);
}
} // namespace

Sprite::Sprite(int width, int height, std::string name)
    : width_(std::max(0, width)), height_(std::max(0, height)), name_(std::move(name)),
      pixels_(size_t(width_) * size_t(height_) * 4, 0) {}

Sprite::Sprite(int width, int height, std::string name, std::function<void(Sprite&)> painter)
    : width_(std::max(0, width)), height_(std::max(0, height)), name_(std::move(name)),
      painter_(std::move(painter)) {}

void Sprite::paint() const {
    if (!painter_)
        return;
    // Taken out first: the painter's own writes come back here.
    const std::function<void(Sprite&)> painter = std::move(painter_);
    // A moved-from std::function holds an unspecified value, so it is emptied explicitly;
    // painted() and the nested paint() calls test it.
    painter_ = nullptr;
    pixels_.assign(size_t(width_) * size_t(height_) * 4, 0);
    painter(const_cast<Sprite&>(*this));
}

Rgba Sprite::pixel(int x, int y) const {
    paint();
    if (x < 0 || y < 0 || x >= width_ || y >= height_)
        return Rgba(0);
    const uint8_t* p = &pixels_[(size_t(y) * size_t(width_) + size_t(x)) * 4];
    return Rgba(p[0] / 255.0f, p[1] / 255.0f, p[2] / 255.0f, p[3] / 255.0f);
}

void Sprite::setPixel(int x, int y, Rgba c) {
    paint();
    if (x < 0 || y < 0 || x >= width_ || y >= height_)
        return;
    uint8_t* p = &pixels_[(size_t(y) * size_t(width_) + size_t(x)) * 4];
    p[0] = toByte(c.r);
    p[1] = toByte(c.g);
    p[2] = toByte(c.b);
    p[3] = toByte(c.a);
    ++version_;
}

void Sprite::fill(Rgba c) {
    paint();
    for (size_t i = 0; i < pixels_.size(); i += 4) {
        pixels_[i] = toByte(c.r);
        pixels_[i + 1] = toByte(c.g);
        pixels_[i + 2] = toByte(c.b);
        pixels_[i + 3] = toByte(c.a);
    }
    ++version_;
}

} // namespace sk
