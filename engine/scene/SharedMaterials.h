#pragma once
// The materials one world's builders share by name: every copy made in the world draws with the same
// ones (a colour change shows on all of them), and nothing is shared with another world.

#include "engine/core/Subsystem.h"
#include "engine/scene/Material.h"

#include <map>
#include <string>

namespace sk {

class World;

class SharedMaterials final : public Subsystem {
  public:
    // The world's cache, added to it the first time it is asked for.
    static SharedMaterials& of(World& world);
    // The material of this name, made with `color` the first time it is asked for; later asks get the
    // same one, whatever colour they give.
    const MaterialPtr& get(const std::string& name, Rgba color);
    size_t size() const { return materials_.size(); }

  private:
    std::map<std::string, MaterialPtr> materials_;
};

} // namespace sk
