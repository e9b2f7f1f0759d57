#pragma once
// Where a cursor position lands in the engine's screen: framebuffer pixels with the origin bottom left.

#include "engine/core/Math.h"

namespace sk {

// `x`, `y` in window units from the top left (as the window system reports them); the window and the
// framebuffer sizes differ on high-density screens.
inline Vec2 framebufferPointer(double x, double y, glm::ivec2 window, glm::ivec2 framebuffer) {
    const double sx = window.x > 0 ? double(framebuffer.x) / window.x : 1.0;
    const double sy = window.y > 0 ? double(framebuffer.y) / window.y : 1.0;
    return Vec2(float(x * sx), float(double(framebuffer.y) - y * sy));
}

} // namespace sk
