#include "engine/physics/BoxVolume.h"

#include "engine/core/SceneNode.h"

namespace sk {

std::unique_ptr<Component> BoxVolume::clone() const {
    auto c = std::make_unique<BoxVolume>(size, center);
    c->movingBody = movingBody;
    return c;
}

WorldShape BoxVolume::worldShape() const {
    const Mat4 m = node().localToWorld();
    const Vec3 worldCenter = Vec3(m * Vec4(center.get(), 1));
    Vec3 columns[3] = {Vec3(m[0]), Vec3(m[1]), Vec3(m[2])};
    const Vec3 lengths(glm::length(columns[0]), glm::length(columns[1]), glm::length(columns[2]));

    Vec3 axes[3];
    constexpr float tiny = 1e-12f;
    if (lengths.x > tiny && lengths.y > tiny && lengths.z > tiny) {
        // Orthonormalize the matrix columns: this keeps mirrored (negative) scales right, which the
        // node's rotation alone would not.
        axes[0] = columns[0] / lengths.x;
        const Vec3 second = columns[1] - glm::dot(columns[1], axes[0]) * axes[0];
        const float secondLength = glm::length(second);
        axes[1] = secondLength > tiny ? second / secondLength : node().rotation() * Vec3(0, 1, 0);
        axes[2] = glm::cross(axes[0], axes[1]);
    } else {
        // A flattened box has no direction along its zero axis; the node's rotation supplies one.
        const Quat q = node().rotation();
        axes[0] = q * Vec3(1, 0, 0);
        axes[1] = q * Vec3(0, 1, 0);
        axes[2] = q * Vec3(0, 0, 1);
    }
    return WorldShape::box(worldCenter, axes, glm::abs(size.get()) * 0.5f * lengths);
}

bool BoxVolume::settingsUnchanged() const {
    const bool unchanged = sameBits(center.get(), keptCenter_) && sameBits(size.get(), keptSize_);
    keptCenter_ = center;
    keptSize_ = size;
    return unchanged;
}

} // namespace sk
