/*
 * Moves one transform property of a node from the value it has when the tween starts to a given
 * end. The constructors fix the property and the end, start reads the matching start value, and
 * render writes the blend. start and render switch over the same property, so a new one needs a
 * case in both. Both do nothing when the node reference gives null.
 */
#include "engine/tween/NodeTween.h"

#include <algorithm>

namespace sk {

NodeTween::NodeTween(SceneNode& node, Property property, Vec3 to, float seconds)
    : Tween(seconds), node_(node), property_(property), to_(to) {
    setTarget(&node);
}

NodeTween::NodeTween(SceneNode& node, Property property, Quat toRotation, float seconds)
    : Tween(seconds), node_(node), property_(property), toRotation_(toRotation) {
    setTarget(&node);
}

void NodeTween::start() {
    SceneNode* n = node_.get();
    if (!n)
        return;
    switch (property_) {
    case Property::Position:
        from_ = n->position();
        break;
    case Property::LocalPosition:
        from_ = n->localPosition();
        break;
    case Property::LocalScale:
        from_ = n->localScale();
        break;
    case Property::Rotation:
        fromRotation_ = n->rotation();
        break;
    case Property::LocalRotation:
        fromRotation_ = n->localRotation();
        break;
    case Property::X:
    case Property::Y:
    case Property::Z:
        // X, Y and Z stand next to each other in the enum, so the difference is the axis index: Z
        // gives 2. Reordering them would move the wrong axis.
        from_.x = n->position()[int(property_) - int(Property::X)];
        break;
    }
}

void NodeTween::render(double time) {
    SceneNode* n = node_.get();
    if (!n)
        return;
    const double duration = exactDuration();
    // A duration of 0 cannot be divided by and counts as finished.
    const float t = ease(float(duration > 0 ? std::clamp(time / duration, 0.0, 1.0) : 1.0));
    const Vec3 blended = t >= 1 ? to_ : Vec3(glm::mix(from_, to_, t));
    switch (property_) {
    case Property::Position:
        n->setPosition(blended);
        break;
    case Property::LocalPosition:
        n->setLocalPosition(blended);
        break;
    case Property::LocalScale:
        n->setLocalScale(blended);
        break;
    case Property::Rotation:
    case Property::LocalRotation: {
        // glm::slerp turns the shorter way (it flips the end when the two are more than half a turn apart).
        const Quat q = t >= 1 ? toRotation_ : glm::slerp(fromRotation_, toRotation_, t);
        if (property_ == Property::Rotation)
            n->setRotation(q);
        else
            n->setLocalRotation(q);
        break;
    }
    case Property::X:
    case Property::Y:
    case Property::Z: {
        // Read afresh at each step, so the other two coordinates keep whatever else has moved
        // them.
        Vec3 p = n->position();
        p[int(property_) - int(Property::X)] = t >= 1 ? to_.x : glm::mix(from_.x, to_.x, t);
        n->setPosition(p);
        break;
    }
    }
}

} // namespace sk
