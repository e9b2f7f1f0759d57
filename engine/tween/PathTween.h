#pragma once
// A node's walk along straight segments through world points, at one speed along the whole path.

#include "engine/tween/Tween.h"
#include "engine/tween/TweenAllocator.h"

#include <span>

#include <vector>

namespace sk {

// Its own kind rather than a tween with captured functions: customers start walks all the time, and
// its tween and its two lists come from the tweens' own kept blocks, so a walk allocates nothing once
// play has run a while.
class PathTween : public Tween {
  public:
    PathTween(SceneNode& node, std::span<const Vec3> points, float seconds);

  protected:
    // Takes the node's position as the path's first point and measures the path.
    void start() override;
    void render(double time) override;

  private:
    Ref<SceneNode> node_;
    std::vector<Vec3, TweenAllocator<Vec3>> points_;   // where the node starts, then the given points
    std::vector<float, TweenAllocator<float>> length_; // along the path to each point
};

} // namespace sk
