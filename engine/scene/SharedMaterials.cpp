/*
 * Finds or creates a world's material cache, and a material by name within it.
 */
#include "engine/scene/SharedMaterials.h"

#include "engine/core/World.h"

namespace sk {

SharedMaterials& SharedMaterials::of(World& world) {
    if (auto* cache = world.subsystem<SharedMaterials>())
        return *cache;
    auto owned = std::make_unique<SharedMaterials>();
    SharedMaterials& cache = *owned;
    world.addSubsystem(std::move(owned));
    return cache;
}

const MaterialPtr& SharedMaterials::get(const std::string& name, Rgba color) {
    // A new name inserts a null entry, filled below. Map entries stay put as others are added, so
    // the returned reference remains valid.
    MaterialPtr& m = materials_[name];
    if (!m)
        m = makeMaterial(color, name);
    return m;
}

} // namespace sk
