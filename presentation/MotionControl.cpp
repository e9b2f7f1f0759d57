/*
 * Set-up enables the touch control and its node, then each fixed step reads the control's
 * direction and zeroes dirSpeed while there is none. Without a control, set-up still finds the
 * root and the step does nothing.
 */
#include "presentation/MotionControl.h"

#include "engine/core/SceneNode.h"
#include "engine/ui/TouchControl.h"
#include "presentation/PresentationRoot.h"

namespace sk {

void MotionControl::firstSetting() {
    TouchControl* touch = variableJoystick.get();
    if (touch)
        touch->setEnabled(true);
    mc = node().getComponent<PresentationRoot>();
    if (touch)
        touch->node().setActive(true);
    isPlayMotion = true;
}

void MotionControl::fixedUpdate(float) {
    const TouchControl* touch = variableJoystick.get();
    if (!touch)
        return;
    const Vec2 direction = touch->direction();
    if (isPlayMotion && direction == Vec2(0))
        dirSpeed = 0;
}

} // namespace sk
