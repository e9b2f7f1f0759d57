#pragma once
// The camera rig: remembers the main camera's start pose, restores it, and follows a target smoothly.

#include "engine/core/Component.h"
#include "engine/core/Math.h"
#include "engine/core/Ref.h"
#include "engine/core/SceneNode.h"

namespace sk {

class Camera;

class KVCamera : public Component {
  public:
    Ref<Camera> cam;
    Ref<SceneNode> target;
    // Smoothing time of the follow, seconds.
    float smoothSpeed = 0.125f;
    Vec3 camereStartPosition{0};
    Vec3 cameraStartRotation{0};
    Vec3 offset{0};
    Vec3 offsetRot{0};
    Vec3 velocity{0};
    Vec3 velocityRot{0};
    bool isFollow = false;
    bool isFollowHuman = false;

    void firstSetting();
    // Nothing in the game calls it.
    void setFirstPosition(SceneNode& parent);
    void startFollow(SceneNode& target_);
    // Nothing in the game calls it.
    void startFollowHuman(SceneNode& target_);
    // Nothing in the game calls it.
    void stopFollow();

    void fixedUpdate(float dt) override;

    // One step of critically damped smoothing from `current` towards `goal`, never passing it.
    static Vec3 smoothDamp(Vec3 current, Vec3 goal, Vec3& velocity, float smoothTime, float dt);
};

} // namespace sk
