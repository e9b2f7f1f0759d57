#pragma once
// A camera's view and projection matrices for drawing: left-handed view space looking along +z.

#include "engine/core/Math.h"

namespace sk {

class Camera;

struct ViewProjection {
    Mat4 view{1};
    Mat4 projection{1};
    Mat4 viewProjection{1};
    Vec3 position{0};
    Vec3 right{1, 0, 0};
    Vec3 up{0, 1, 0};
    Vec3 forward{0, 0, 1};

    // The camera's matrices (aspect from the world's viewport) and its axes in world space.
    static ViewProjection of(const Camera& camera);
    // Depth of a world point in front of the camera (view-space z).
    float depth(Vec3 world) const { return (view * Vec4(world, 1)).z; }
};

} // namespace sk
