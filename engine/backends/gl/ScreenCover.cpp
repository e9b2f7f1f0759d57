#include "engine/backends/gl/ScreenCover.h"

#include <algorithm>
#include <cmath>

namespace sk {

namespace {

// Within a hundredth of a pixel: a canvas scaled to the screen lands on its edges up to rounding,
// and every pixel centre is still inside.
constexpr float slack = 0.01f;

// The unturned rectangle's bounds on the screen (x0, y0, x1, y1); false when it is turned or not finite.
bool bounds(const Mat4& model, Vec2 lo, Vec2 hi, Vec2 screen, Vec4& out) {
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
    out = Vec4(x0, y0, x1, y1);
    return true;
}

} // namespace

bool ScreenCover::covers(const Mat4& model, Vec2 lo, Vec2 hi, Vec2 screen) {
    Vec4 b;
    return bounds(model, lo, hi, screen, b) && b.x <= slack && b.y <= slack && b.z >= screen.x - slack &&
           b.w >= screen.y - slack;
}

bool ScreenCover::spansWidth(const Mat4& model, Vec2 lo, Vec2 hi, Vec2 screen, Vec2& rows) {
    Vec4 b;
    if (!bounds(model, lo, hi, screen, b) || !(b.x <= slack && b.z >= screen.x - slack) || !(b.w > b.y))
        return false;
    rows = Vec2(b.y, b.w);
    return true;
}

Vec2 ScreenCover::openRows(const std::vector<Vec2>& bands, float height) {
    Vec2 open(0, height);
    // A band counts once it touches what is still open at an edge; each pass may let one stacked on it count.
    for (bool grew = true; grew && open.x < open.y;) {
        grew = false;
        for (const Vec2& band : bands) {
            if (band.x <= open.x + slack && band.y > open.x) {
                open.x = band.y;
                grew = true;
            }
            if (band.y >= open.y - slack && band.x < open.y) {
                open.y = band.x;
                grew = true;
            }
        }
    }
    return open;
}

} // namespace sk
