#pragma once
// Whether an overlay rectangle hides the whole screen: everything drawn before an opaque one that
// does is never seen, so it need not be drawn.

#include "engine/core/Math.h"

namespace sk {

struct ScreenCover {
    // True when the rectangle `lo`..`hi` of a node's local xy plane, placed by `model` (its z
    // ignored), covers every pixel of a `screen`-sized overlay (pixels, origin bottom left). Only an
    // unrotated rectangle counts: a turned one is left to be drawn.
    static bool covers(const Mat4& model, Vec2 lo, Vec2 hi, Vec2 screen);
};

} // namespace sk
