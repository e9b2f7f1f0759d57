#pragma once
// Sends pointer events to the topmost UI element that takes touches, else to the touch control.

#include "engine/core/Math.h"
#include "engine/core/Ref.h"
#include "engine/core/Subsystem.h"

#include <vector>

namespace sk {

class Input;
class World;
class SceneNode;
class UIButton;
class TouchControl;

class UIEventSystem : public Subsystem {
  public:
    explicit UIEventSystem(World& world) : world_(world) {}
    ~UIEventSystem() override;

    // Delivers this frame's pointer events: a press on a button clicks it when released over it; a
    // press that no element takes goes to the topmost active touch control, which also gets its release
    // and, while the pointer stays down, where it is each frame.
    void dispatch(const Input& input);
    // The world's input of the frame, before the components' update.
    void onBeforeUpdate(float deltaTime) override;

    // The topmost active node that takes touches at `point` (screen pixels), or null. Canvases are
    // searched from the highest sort order down, and within one, later nodes in hierarchy order
    // (drawn later) come first. Buttons take the touches on their rectangle, images and texts only
    // with blocksTouches on, and a touch control takes every point.
    SceneNode* hitTest(Vec2 point) const;
    // Every active UI node of every canvas, back to front (the drawing order).
    std::vector<SceneNode*> drawOrder() const;

  private:
    void press(Vec2 point);
    void release(Vec2 point);

    World& world_;
    Ref<UIButton> pressedButton_;
    Ref<TouchControl> touchedControl_;
};

} // namespace sk
