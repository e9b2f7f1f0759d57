#pragma once
// Keeps the play field's touch control switched on and reads its direction.
// It sees the root controller as a PresentationRoot, found on its own node at set-up.

#include "engine/core/Component.h"
#include "engine/core/Ref.h"

namespace sk {

class PresentationRoot;
class TouchControl;

class MotionControl : public Component {
  public:
    Ref<PresentationRoot> mc;
    Ref<TouchControl> variableJoystick;
    bool isPlayMotion = false;
    // Nothing in the game reads it.
    float dirSpeed = 0;
    // Nothing in the game reads it.
    float startXPosition = 0;

    void firstSetting();
    void fixedUpdate(float dt) override;
};

} // namespace sk
