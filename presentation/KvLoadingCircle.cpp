/*
 * Takes its own node as the spinner at start, then turns it by speed, direction and frame time:
 * 200 degrees per second over 0.02 s adds 4 degrees.
 */
#include "presentation/KvLoadingCircle.h"

namespace sk {

void KvLoadingCircle::onStart() {
    rectComponent = node();
}

void KvLoadingCircle::update(float dt) {
    SceneNode* spinner = rectComponent.get();
    if (!spinner)
        return;
    const float turn = rotateSpeed * float(rotateDirection) * dt;
    spinner->setLocalEulerAngles(Vec3(0, 0, spinner->localEulerAngles().z + turn));
}

} // namespace sk
