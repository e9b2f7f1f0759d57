/*
 * Gives a renderer private material copies on request, works out its world box and records it in
 * the drawable journal on creation. A clone shares the material pointers but starts with no record
 * of private copies, so it makes its own when asked, even where the pointers are the source's
 * private ones.
 */
#include "engine/scene/MeshRenderer.h"

#include "engine/core/SceneNode.h"
#include "engine/scene/DrawableJournal.h"

#include <algorithm>
#include <cmath>

namespace sk {

std::vector<MaterialPtr>& MeshRenderer::instanceMaterials() {
    if (materials.empty())
        materials.push_back(nullptr);
    std::erase_if(instances_, [](const std::weak_ptr<Material>& w) { return w.expired(); });
    // An entry counts as private only if this renderer made it. A null becomes plain white, and a
    // shared material listed twice yields two separate copies.
    for (MaterialPtr& m : materials) {
        const bool own = m && std::any_of(instances_.begin(), instances_.end(),
                                          [&](const std::weak_ptr<Material>& w) { return w.lock() == m; });
        if (own)
            continue;
        m = m ? std::make_shared<Material>(*m) : makeMaterial(Rgba(1));
        instances_.push_back(m);
    }
    return materials;
}

void MeshRenderer::onCreate() {
    DrawableJournal::record(*this);
}

std::unique_ptr<Component> MeshRenderer::clone() const {
    auto c = std::make_unique<MeshRenderer>(shape);
    c->materials = materials;
    c->mesh = mesh;
    c->groundDecal = groundDecal;
    c->background = background;
    return c;
}

Bounds MeshRenderer::worldBounds() const {
    const Mat4 m = node().localToWorld();
    if (mesh) {
        const Vec3 c = (mesh->boundsMin + mesh->boundsMax) * 0.5f,
                   h = (mesh->boundsMax - mesh->boundsMin) * 0.5f;
        Bounds b;
        b.center = Vec3(m * Vec4(c, 1));
        // Absolute values give the world box around a turned one: a unit box turned 45 degrees
        // about y adds 0.707 * 0.5 twice, so it reaches 0.707 along x and z.
        for (int axis = 0; axis < 3; ++axis)
            b.extents[axis] =
                std::abs(m[0][axis]) * h.x + std::abs(m[1][axis]) * h.y + std::abs(m[2][axis]) * h.z;
        return b;
    }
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
