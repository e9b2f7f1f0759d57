#include "engine/scene/MeshRenderer.h"

#include "engine/core/SceneNode.h"

#include <cmath>

namespace sk {

Bounds MeshRenderer::worldBounds() const {
    const Mat4 m = node().localToWorld();
    Vec3 half(0.5f);
    if (shape == MeshShape::Plane)
        half.y = 0;
    if (shape == MeshShape::Capsule || shape == MeshShape::Cylinder)
        half.y = 1.0f; // two units tall, as the engine's capsule and cylinder are
    Bounds b;
    b.center = Vec3(m[3]);
    for (int axis = 0; axis < 3; ++axis)
        b.extents[axis] =
            std::abs(m[0][axis]) * half.x + std::abs(m[1][axis]) * half.y + std::abs(m[2][axis]) * half.z;
    return b;
}

} // namespace sk
