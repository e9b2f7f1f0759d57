#pragma once
// The scene's one light: a fixed directional light plus ambient, white, never brighter than the colour.

#include "engine/core/Math.h"

namespace sk {

struct Lighting {
    // Towards the light: from above, a little to the right and from the viewer's side, so tops, fronts
    // and sides of boxes read apart.
    static Vec3 toLight() { return glm::normalize(Vec3(0.35f, 0.85f, -0.4f)); }
    // Ambient plus diffuse is 1: a lit colour never clips, so it keeps its hue.
    static constexpr float ambient = 0.5f;
    static constexpr float diffuse = 0.5f;

    // The colour a surface with this unit normal shows.
    static Vec3 shade(Vec3 color, Vec3 normal) {
        const float lambert = glm::max(glm::dot(glm::normalize(normal), toLight()), 0.0f);
        return color * (ambient + diffuse * lambert);
    }
};

} // namespace sk
