#include "prefabs/StallTypeIcon.h"

#include <cmath>
#include <numbers>

namespace sk {

namespace {

constexpr float pi = std::numbers::pi_v<float>;

// A regular polygon of circumradius r with a corner pointing up, centred on `c` (texels).
std::vector<Vec2> polygon(int sides, float r, Vec2 c = Vec2(0)) {
    std::vector<Vec2> out;
    for (int i = 0; i < sides; ++i) {
        const float a = pi / 2 + 2 * pi * float(i) / float(sides);
        out.push_back(c + r * Vec2(std::cos(a), std::sin(a)));
    }
    return out;
}

} // namespace

std::vector<Vec2> stallTypeOutline(int type) {
    // The bubble's pictures (BubblePrefab) in texels from the picture's centre.
    std::vector<Vec2> t;
    switch (type) {
    case 0:
        t = polygon(12, 40);
        break;
    case 1:
        t = {{-36, -36}, {36, -36}, {36, 36}, {-36, 36}};
        break;
    case 2:
        t = polygon(3, 50, Vec2(0, -8));
        break;
    case 3:
        t = polygon(4, 46);
        break;
    case 4:
        for (int i = 0; i < 10; ++i) {
            const float a = pi / 2 + pi * float(i) / 5;
            t.push_back((i % 2 ? 50 * 0.45f : 50.0f) * Vec2(std::cos(a), std::sin(a)));
        }
        break;
    case 5:
        t = polygon(6, 44);
        break;
    default:
        t = {{14, -42}, {14, -14}, {42, -14}, {42, 14},   {14, 14},   {14, 42},
             {-14, 42}, {-14, 14}, {-42, 14}, {-42, -14}, {-14, -14}, {-14, -42}};
        break;
    }
    for (Vec2& p : t)
        p /= 64.0f;
    return t;
}

} // namespace sk
