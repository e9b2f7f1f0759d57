/*
 * Saves the main camera's pose, restores it under a given parent, and moves this component's own
 * node after a target in fixed steps. firstSetting has to run before setFirstPosition, since it
 * supplies both the camera and the saved pose. Starting a follow records the offset that
 * fixedUpdate then keeps, and the velocity fields carry the motion from one step to the next.
 */
#include "presentation/KVCamera.h"

#include "engine/core/World.h"
#include "engine/scene/Camera.h"

#include <algorithm>

namespace sk {

void KVCamera::firstSetting() {
    cam = world().mainCamera();
    if (const Camera* camera = cam.get()) {
        camereStartPosition = camera->node().position();
        cameraStartRotation = camera->node().eulerAngles();
    }
}

void KVCamera::setFirstPosition(SceneNode& parent) {
    isFollow = false;
    isFollowHuman = false;
    Camera* camera = cam.get();
    if (!camera)
        return;
    SceneNode& cameraNode = camera->node();
    cameraNode.setParent(&parent);
    cameraNode.setPosition(camereStartPosition);
    cameraNode.setEulerAngles(cameraStartRotation);
}

void KVCamera::startFollow(SceneNode& target_) {
    // The present gap becomes the one to keep, so the rig does not jump when following begins.
    offset = node().position() - target_.position();
    target = target_;
    isFollow = true;
}

void KVCamera::startFollowHuman(SceneNode& target_) {
    startFollow(target_);
    offsetRot = node().eulerAngles() - target_.eulerAngles();
}

void KVCamera::stopFollow() {
    isFollow = false;
    isFollowHuman = false;
}

Vec3 KVCamera::smoothDamp(Vec3 current, Vec3 goal, Vec3& velocity, float smoothTime, float dt) {
    smoothTime = std::max(0.0001f, smoothTime);
    const float omega = 2.0f / smoothTime;
    const float x = omega * dt;
    // With smoothTime 0.125 and dt 0.02, omega is 16, x is 0.32 and k about 0.726; from rest, the
    // first step closes about 4% of the gap.
    const float k = 1.0f / (1.0f + x + 0.48f * x * x + 0.235f * x * x * x);
    const Vec3 change = current - goal;
    const Vec3 temp = (velocity + omega * change) * dt;
    velocity = (velocity - omega * temp) * k;
    Vec3 result = goal + (change + temp) * k;
    // Never past the goal.
    if (glm::dot(goal - current, result - goal) > 0) {
        // Clearing the velocity as well keeps the next step from starting with the speed that
        // overshot.
        result = goal;
        velocity = Vec3(0);
    }
    return result;
}

void KVCamera::fixedUpdate(float dt) {
    if (!isFollow)
        return;
    const SceneNode* followed = target.get();
    if (!followed || followed->isDestroyed()) {
        // The target has gone: the rig stays where it is.
        isFollow = false;
        return;
    }
    const Vec3 here = node().position();
    // The goal borrows the rig's own height, so a target moving up or down does not lift it.
    const Vec3 goal(followed->position().x + offset.x, here.y, followed->position().z + offset.z);
    node().setPosition(smoothDamp(here, goal, velocity, smoothSpeed, dt));

    if (isFollowHuman) {
        // Leans with the target about x and z; the heading (y) is left as it is.
        const Vec3 angles = node().eulerAngles();
        const Vec3 aim = followed->eulerAngles() + offsetRot;
        const Vec3 eased = smoothDamp(angles, Vec3(aim.x, angles.y, aim.z), velocityRot, smoothSpeed, dt);
        node().setEulerAngles(eased);
    }
}

} // namespace sk
