/*
 * Places a local sphere in world space and tells the shape cache whether its settings changed.
 */
#include "engine/physics/SphereVolume.h"

#include "engine/core/SceneNode.h"

#include <algorithm>

namespace sk {

std::unique_ptr<Component> SphereVolume::clone() const {
    auto c = std::make_unique<SphereVolume>(radius, center);
    c->movingBody = movingBody;
    return c;
}

WorldShape SphereVolume::worldShape() const {
    const Mat4 m = node().localToWorld();
    // Column lengths are the axis scales: 1, 3 and 2 with radius 0.5 give 1.5.
    const float scale = std::max({glm::length(Vec3(m[0])), glm::length(Vec3(m[1])), glm::length(Vec3(m[2]))});
    return WorldShape::sphere(Vec3(m * Vec4(center.get(), 1)), radius.get() * scale);
}

bool SphereVolume::settingsUnchanged() const {
    const bool unchanged = sameBits(center.get(), keptCenter_) && sameBits(radius.get(), keptRadius_);
    // Stored only after comparing, or every call would report no change.
    keptCenter_ = center;
    keptRadius_ = radius;
    return unchanged;
}

} // namespace sk
