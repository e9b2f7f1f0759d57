#include "engine/backends/gl/ScreenCover.h"

#include <algorithm>
#include <cmath>

namespace sk {

bool ScreenCover::covers(const Mat4& model, Vec2 lo, Vec2 hi, Vec2 screen) {
    if (!(screen.x > 0) || !(screen.y > 0))
        return false;
    // Any shear or turn in the plane, or a projective row, and the corners no longer bound it.
    if (model[0][1] != 0 || model[1][0] != 0 || model[0][3] != 0 || model[1][3] != 0 || model[3][3] != 1)
        return false;
    const Vec4 a = model * Vec4(lo, 0, 1), b = model * Vec4(hi, 0, 1);
    const float x0 = std::min(a.x, b.x), x1 = std::max(a.x, b.x);
    const float y0 = std::min(a.y, b.y), y1 = std::max(a.y, b.y);
    if (!std::isfinite(x0) || !std::isfinite(x1) || !std::isfinite(y0) || !std::isfinite(y1))
        return false;
    // Within a hundredth of a pixel: a canvas scaled to the screen lands on its edges up to rounding,
    // and every pixel centre is still inside.
    constexpr float slack = 0.01f;
    return x0 <= slack && y0 <= slack && x1 >= screen.x - slack && y1 >= screen.y - slack;
}

} // namespace sk
