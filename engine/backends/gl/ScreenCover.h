#pragma once
// Whether an overlay rectangle hides the whole screen: everything drawn before an opaque one that
// does is never seen, so it need not be drawn.

#include "engine/core/Math.h"

#include <vector>

namespace sk {

struct ScreenCover {
    // True when the rectangle `lo`..`hi` of a node's local xy plane, placed by `model` (its z
    // ignored), covers every pixel of a `screen`-sized overlay (pixels, origin bottom left). Only an
    // unrotated rectangle counts: a turned one is left to be drawn.
    static bool covers(const Mat4& model, Vec2 lo, Vec2 hi, Vec2 screen);
    // True when the rectangle, placed the same way, spans the screen's whole width: `rows` is then
    // the height it covers (bottom, top), in the overlay's pixels.
    static bool spansWidth(const Mat4& model, Vec2 lo, Vec2 hi, Vec2 screen, Vec2& rows);
    // The rows (bottom, top) of a `height` tall screen that full-width bands laid on its bottom and
    // top edges (directly or stacked on one another) leave in sight; bottom >= top when they hide it all.
    static Vec2 openRows(const std::vector<Vec2>& bands, float height);
};

} // namespace sk
