/*
 * Assembles small node subtrees under a parent the caller supplies and returns the top node of
 * each. Placement is local, so a piece follows its parent when that moves.
 */
#include "prefabs/FixturePieces.h"

#include "engine/core/SceneNode.h"
#include "engine/core/World.h"
#include "engine/scene/ParticleEffect.h"
#include "engine/scene/SharedMaterials.h"

namespace sk::fixturepieces {

MaterialPtr shared(World& world, Rgba color, const std::string& name) {
    return SharedMaterials::of(world).get(name, color);
}

SceneNode& mesh(SceneNode& parent, const std::string& name, MeshShape shape, const MaterialPtr& material,
                Vec3 position, Vec3 scale, Vec3 euler) {
    // Taking the world from the parent keeps both nodes in one world.
    SceneNode& n = parent.world().createNode(name, &parent);
    n.setLocalPosition(position);
    n.setLocalScale(scale);
    n.setLocalEulerAngles(euler);
    n.addComponent<MeshRenderer>(shape, material);
    return n;
}

SceneNode& ringPiece(World& world, SceneNode& ring, float radius) {
    SceneNode& pivot = world.createNode("SamplePicie", &ring);
    // The offset sits on the bar, not the pivot: half a turn about z takes (0, 0.55, 0) to (0,
    // -0.55, 0).
    mesh(pivot, "Bar", MeshShape::Box, makeMaterial(Rgba(1), "RingPiece"), Vec3(0, radius, 0),
         Vec3(0.045f, 0.16f, 0.05f));
    return pivot;
}

SceneNode& confetti(World& world, SceneNode& parent, Vec3 position) {
    SceneNode& n = world.createNode("OpenAnimation", &parent);
    n.setLocalPosition(position);
    auto& effect = n.addComponent<ParticleEffect>();
    effect.color = Rgba(1, 0.85f, 0.2f, 1);
    effect.burstCount = 40;
    effect.speed = 2.5f;
    effect.duration = 1.2f;
    effect.particleSize = 0.18f;
    // Nothing bursts until the node is activated.
    n.setActive(false);
    return n;
}

} // namespace sk::fixturepieces
