#pragma once
// A tween of one transform property of a node (position, rotation, scale or one world coordinate).

#include "engine/tween/Tween.h"

namespace sk {

// Its own kind rather than a tween with captured functions: customers, stalls and coins start these all
// through play, and this way one costs a single allocation (the tween) and no captured state.
class NodeTween : public Tween {
  public:
    enum class Property { Position, LocalPosition, LocalScale, Rotation, LocalRotation, X, Y, Z };

    // To `to` (a position or scale; for the rotations the Euler angles are already turned into
    // `toRotation`; for X, Y and Z only `to.x` counts).
    NodeTween(SceneNode& node, Property property, Vec3 to, float seconds);
    NodeTween(SceneNode& node, Property property, Quat toRotation, float seconds);

  protected:
    // Reads the start value.
    void start() override;
    // Blends from the start to the end value, landing exactly on it.
    void render(double time) override;

  private:
    Ref<SceneNode> node_;
    Property property_;
    Vec3 from_{0};
    Vec3 to_{0};
    Quat fromRotation_{1, 0, 0, 0};
    Quat toRotation_{1, 0, 0, 0};
};

} // namespace sk
