/*
 * Follows one touch from down to up. The touch-down point becomes the base, moves shift the handle
 * around it, and moves or ups without a touch are ignored.
 */
#include "engine/ui/TouchControl.h"

#include <cmath>

namespace sk {

float TouchControl::rangePixels() const {
    const float scale = std::abs(node().lossyScale().x);
    const float range = handleRange * scale;
    // A range of 0 pins the handle to the base and makes direction zero.
    return std::isfinite(range) && range > 0 ? range : 0;
}

void TouchControl::placeNode(const Ref<SceneNode>& target, Vec2 point) const {
    // Keeps the node's own z, so placing it does not change its depth.
    if (SceneNode* n = target.get())
        n->setPosition(Vec3(point, n->position().z));
}

Vec2 TouchControl::direction() const {
    const float range = rangePixels();
    if (!touching_ || range <= 0)
        return Vec2(0);
    return (handlePosition_ - basePosition_) / range;
}

void TouchControl::touchDown(Vec2 point) {
    touching_ = true;
    basePosition_ = point;
    handlePosition_ = point;
    placeNode(base, point);
    if (SceneNode* b = base.get())
        b->setActive(true);
    placeNode(handle, point);
    if (onTouchDown)
        onTouchDown(point);
}

void TouchControl::touchMove(Vec2 point) {
    if (!touching_)
        return;
    Vec2 offset = point - basePosition_;
    const float range = rangePixels();
    const float length = glm::length(offset);
    // With a range of 100, an offset of (300, 400) has length 500 and is cut to (60, 80).
    if (length > range)
        offset = length > 0 ? offset * (range / length) : Vec2(0);
    handlePosition_ = basePosition_ + offset;
    placeNode(handle, handlePosition_);
}

void TouchControl::touchUp(Vec2 point) {
    if (!touching_)
        return;
    // The state is reset before onTouchUp runs, so direction() is already zero there.
    touching_ = false;
    handlePosition_ = basePosition_;
    placeNode(handle, basePosition_);
    if (SceneNode* b = base.get())
        b->setActive(false);
    if (onTouchUp)
        onTouchUp(point);
}

} // namespace sk
