#pragma once
// A rectangle in screen pixels, origin bottom left.

#include "engine/core/Math.h"

namespace sk {

struct ScreenRect {
    Vec2 min{0};
    Vec2 max{0};
    bool contains(Vec2 p) const { return p.x >= min.x && p.x <= max.x && p.y >= min.y && p.y <= max.y; }
    Vec2 center() const { return (min + max) * 0.5f; }
    Vec2 size() const { return max - min; }
};

} // namespace sk
