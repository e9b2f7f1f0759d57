#pragma once
// Draws a primitive shape on its node with a list of (shared) materials.

#include "engine/core/Component.h"
#include "engine/scene/Bounds.h"
#include "engine/scene/Material.h"

#include <vector>

namespace sk {

enum class MeshShape { Box, Cylinder, Sphere, Capsule, Plane };

class MeshRenderer : public Component {
  public:
    explicit MeshRenderer(MeshShape shape = MeshShape::Box, MaterialPtr material = nullptr) : shape(shape) {
        materials.push_back(material ? material : makeMaterial(Rgba(1)));
    }

    MeshShape shape;
    // Unit-sized shape (1 x 1 x 1; a plane is 1 x 1 in x and z) scaled by the node.
    std::vector<MaterialPtr> materials;

    // The first material.
    const MaterialPtr& material() const { return materials.front(); }
    void setMaterial(MaterialPtr m) { materials.front() = std::move(m); }

    // The shape's world bounds (its unit box through the node's transform).
    Bounds worldBounds() const;
};

} // namespace sk
