#pragma once
// Draws a primitive shape, or a mesh made in code, on its node with a list of (shared) materials.

#include "engine/core/Component.h"
#include "engine/scene/Bounds.h"
#include "engine/scene/Material.h"
#include "engine/scene/Mesh.h"

#include <memory>
#include <utility>
#include <vector>

namespace sk {

enum class MeshShape { Box, Cylinder, Sphere, Capsule, Plane };

class MeshRenderer : public Component {
  public:
    explicit MeshRenderer(MeshShape shape = MeshShape::Box, MaterialPtr material = nullptr) : shape(shape) {
        materials.push_back(material ? material : makeMaterial(Rgba(1)));
    }

    // A mesh made in code (shared by every renderer given it, the copies' too) drawn in place of the
    // shape, its vertex colours times the material's.
    MeshRenderer(MeshPtr mesh, MaterialPtr material) : MeshRenderer(MeshShape::Box, std::move(material)) {
        this->mesh = std::move(mesh);
    }

    MeshShape shape;
    MeshPtr mesh;
    // Drawn right after the opaque meshes and before anything else translucent, without sorting and
    // without writing depth: marks lying on the ground (soft shadows), which never cover each other.
    bool groundDecal = false;
    // Behind nearly everything (a floor, the room's walls): drawn after the other opaque meshes, so the
    // parts they hide are rejected by depth before any shading.
    bool background = false;
    // Unit-sized shape (1 x 1 x 1; a plane is 1 x 1 in x and z) scaled by the node.
    std::vector<MaterialPtr> materials;

    // The first material.
    const MaterialPtr& material() const { return materials.front(); }
    void setMaterial(MaterialPtr m) { materials.front() = std::move(m); }

    // This renderer's own materials: on first use each shared material in the list is replaced by a
    // copy that only this renderer draws with, so changing its colour leaves every other renderer as it
    // was. A material assigned later is copied at the next call; the copies are made once.
    std::vector<MaterialPtr>& instanceMaterials();
    // The first of them.
    const MaterialPtr& instanceMaterial() { return instanceMaterials().front(); }

    // The shape's world bounds (its unit box, or the mesh's box, through the node's transform).
    Bounds worldBounds() const;

    // Tells the renderers that a mesh renderer exists.
    void onCreate() override;

    // The shape and the same (shared) materials; the copy makes its own instances when it asks for them.
    std::unique_ptr<Component> clone() const override;

  private:
    // The materials this renderer made for itself (weak: one dropped from the list is not kept alive).
    std::vector<std::weak_ptr<Material>> instances_;
};

} // namespace sk
