#pragma once
// The scene's light: a warm key light from above and in front, and sky/ground (hemisphere) ambient,
// worked out on linear colours and written out as sRGB, so colours keep their hue and brightness on
// screen. The mesh shaders compute exactly this; tests compute expected pixels with shade().

#include "engine/core/Math.h"

#include <cmath>

namespace sk {

struct Lighting {
    // Towards the key light: from above, a little to the right and from the viewer's side, so tops,
    // fronts and sides of boxes read apart.
    static Vec3 toLight() { return glm::normalize(Vec3(0.35f, 0.85f, -0.4f)); }
    // Linear light colours. Sky plus key on a top face comes to about 1, so a floor shows the colour it
    // is given; faces turned away get the ambient only, never black.
    static Vec3 key() { return Vec3(0.62f, 0.60f, 0.55f); }
    static Vec3 sky() { return Vec3(0.46f, 0.48f, 0.54f); }
    static Vec3 ground() { return Vec3(0.30f, 0.27f, 0.24f); }

    static float toLinear(float c) {
        return c <= 0.04045f ? c / 12.92f : std::pow((c + 0.055f) / 1.055f, 2.4f);
    }
    static float toSrgb(float c) {
        c = glm::clamp(c, 0.0f, 1.0f);
        return c <= 0.0031308f ? c * 12.92f : 1.055f * std::pow(c, 1 / 2.4f) - 0.055f;
    }

    // The light falling on a surface with this unit normal (linear).
    static Vec3 light(Vec3 normal) {
        const Vec3 n = glm::normalize(normal);
        const float lambert = glm::max(glm::dot(n, toLight()), 0.0f);
        return glm::mix(ground(), sky(), 0.5f + 0.5f * n.y) + key() * lambert;
    }

    // The colour (sRGB, as materials give it) that a surface of `color` with this normal shows.
    static Vec3 shade(Vec3 color, Vec3 normal) {
        const Vec3 lit = Vec3(toLinear(color.r), toLinear(color.g), toLinear(color.b)) * light(normal);
        return Vec3(toSrgb(lit.r), toSrgb(lit.g), toSrgb(lit.b));
    }
};

} // namespace sk
