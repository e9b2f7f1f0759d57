#pragma once
// The full-screen touch surface under the UI (an on-screen joystick): gets every touch no other element
// takes.

#include "engine/core/Component.h"
#include "engine/core/Math.h"
#include "engine/core/Ref.h"
#include "engine/core/SceneNode.h"

#include <functional>

namespace sk {

class TouchControl : public Component {
  public:
    // Screen pixels, origin bottom left. onTouchDown runs after the base and handle have moved to the
    // touch, so handlePosition() is the touch point there.
    std::function<void(Vec2)> onTouchDown;
    std::function<void(Vec2)> onTouchUp;

    // The optional look. `base` jumps to each touch-down and is shown until the touch ends; `handle`
    // starts on the touch point and then follows the finger, at most `handleRange` from the base.
    Ref<SceneNode> base;
    Ref<SceneNode> handle;
    // In the control's own units (reference pixels under a canvas).
    float handleRange = 100;

    bool isTouching() const { return touching_; }
    // Screen pixels: the touch point at touch-down, then the finger held within range of the base.
    Vec2 handlePosition() const { return handlePosition_; }
    // The handle's offset from the base over the range: length 0 to 1, zero while nothing touches.
    Vec2 direction() const;

    // Called by the UI event system with each touch it gives the control, and with the pointer's place
    // each frame while the touch lasts.
    void touchDown(Vec2 point);
    void touchMove(Vec2 point);
    void touchUp(Vec2 point);

  private:
    // The range in screen pixels.
    float rangePixels() const;
    void placeNode(const Ref<SceneNode>& node, Vec2 point) const;

    bool touching_ = false;
    Vec2 basePosition_{0};
    Vec2 handlePosition_{0};
};

} // namespace sk
