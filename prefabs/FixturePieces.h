#pragma once
// Small building blocks shared by the stall and waiting-spot templates.

#include "engine/core/Math.h"
#include "engine/scene/Material.h"
#include "engine/scene/MeshRenderer.h"

#include <string>

namespace sk {

class SceneNode;
class World;

namespace fixturepieces {

// A material shared by every copy of the templates made in `world`, one per name (SharedMaterials).
MaterialPtr shared(World& world, Rgba color, const std::string& name);
// A child of `parent` drawing `shape` with `material`.
SceneNode& mesh(SceneNode& parent, const std::string& name, MeshShape shape, const MaterialPtr& material,
                Vec3 position, Vec3 scale, Vec3 euler = Vec3(0));
// The progress ring's piece template under `ring`: a pivot at the ring's centre with a short bar at
// the ring's radius, so turning the pivot about z sweeps the bar around.
SceneNode& ringPiece(World& world, SceneNode& ring, float radius = 0.55f);
// The unlock burst: a hidden particle effect named "OpenAnimation".
SceneNode& confetti(World& world, SceneNode& parent, Vec3 position);

} // namespace fixturepieces
} // namespace sk
