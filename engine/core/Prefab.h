#pragma once
// A template of a node and its subtree: a builder that makes a fresh, independent copy on demand.

#include <functional>
#include <memory>
#include <string>

namespace sk {

class SceneNode;
class World;

class Prefab : public std::enable_shared_from_this<Prefab> {
  public:
    // Builds the subtree's content under `root` (already named after the prefab); references made
    // inside the builder point into that copy.
    using Builder = std::function<void(SceneNode& root)>;

    Prefab(std::string name, Builder builder) : name_(std::move(name)), builder_(std::move(builder)) {}

    const std::string& name() const { return name_; }
    // A new copy under `parent` (null: top level), remembered as built from this prefab. The prefab
    // must be owned by a shared_ptr (use makePrefab).
    SceneNode& instantiate(World& world, SceneNode* parent = nullptr) const;
    void build(SceneNode& root) const { builder_(root); }

  private:
    friend class World;
    std::string name_;
    Builder builder_;
};

using PrefabPtr = std::shared_ptr<const Prefab>;

inline PrefabPtr makePrefab(std::string name, Prefab::Builder builder) {
    return std::make_shared<const Prefab>(std::move(name), std::move(builder));
}

} // namespace sk
