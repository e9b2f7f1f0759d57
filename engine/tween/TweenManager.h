#pragma once
// Runs every live tween once per frame and kills tweens by their target node.

#include <cstddef>

namespace sk {

class SceneNode;
class World;

class TweenManager {
  public:
    explicit TweenManager(World& world) : world_(world) {}
    ~TweenManager();

    // Advances every tween by `deltaTime` seconds of play.
    void update(float deltaTime);
    // Kills every tween whose target is `node`, without running completions.
    void killTarget(const SceneNode& node);
    // The node is being destroyed: its tweens go.
    void onNodeDestroyed(const SceneNode& node) { killTarget(node); }
    size_t activeCount() const;

  private:
    World& world_;
};

} // namespace sk
