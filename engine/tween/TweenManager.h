#pragma once
// Runs every live tween once per frame and kills tweens by their target node or material.

#include "engine/core/Subsystem.h"
#include "engine/tween/Tween.h"

#include <cstddef>
#include <memory>
#include <vector>

namespace sk {

class Material;
class SceneNode;
class World;

class TweenManager : public Subsystem {
  public:
    explicit TweenManager(World& world) : world_(world) {}
    ~TweenManager() override;
    TweenManager(const TweenManager&) = delete;
    TweenManager& operator=(const TweenManager&) = delete;

    World& world() const { return world_; }

    // Starts running `tween` (the makers do this). A tween added during an update starts advancing
    // with the next one. Adding a tween twice, or one inside a sequence, does nothing.
    void add(const TweenPtr& tween);

    // Advances every tween by `deltaTime` seconds of play. Completions run right after their tween's
    // last value is applied and may add or kill tweens.
    void update(float deltaTime);
    // Kills every tween whose target is `node` (not its children's), without running completions. In a
    // sequence that does not itself belong to the node, only the nested tweens on the node stop.
    void killTarget(const SceneNode& node);
    // The same for tweens of a material's colour.
    void killTarget(const Material& material);
    // A node being destroyed loses its tweens through the tie each tween keeps to its target node
    // (NodeLink), not through this manager, so the cost follows the node's own tweens.
    // Tweens advance once per frame, after the timed calls and routines.
    void onFrame(float deltaTime) override { update(deltaTime); }
    // Running or waiting top-level tweens and sequences (not the tweens nested in sequences).
    size_t activeCount() const;

  private:
    // killTarget's walk over the tweens tied to one node or material.
    template <class Link, class Owner, class Next>
    void killLinked(const Owner& owner, Next next);

    World& world_;
    std::vector<TweenPtr> tweens_;
};

} // namespace sk
