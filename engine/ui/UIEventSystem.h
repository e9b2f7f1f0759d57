#pragma once
// Sends pointer events to the topmost UI element that takes touches, else to the touch control.

#include "engine/core/Math.h"
#include "engine/core/Ref.h"
#include "engine/core/Subsystem.h"
#include "engine/scene/DrawableJournal.h"

#include <functional>
#include <vector>

namespace sk {

class Input;
class World;
class SceneNode;
class UIButton;
class TouchControl;
class Canvas;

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
    // A recycled canvas moves to the end of the creation order: the list is made again.
    void onNodeRecycled(SceneNode& node) override;

    // The topmost active node that takes touches at `point` (screen pixels), or null. Canvases are
    // searched from the highest sort order down, and within one, later nodes in hierarchy order
    // (drawn later) come first. Buttons take the touches on their rectangle, images and texts only
    // with blocksTouches on, and a touch control takes every point.
    SceneNode* hitTest(Vec2 point) const;
    // Every active UI node of every canvas, back to front (the drawing order).
    std::vector<SceneNode*> drawOrder() const;

    // Told after each click a touch makes on an interactable button (the game's button sound), once the
    // button has done its work.
    std::function<void()> onButtonClick;

  private:
    void press(Vec2 point);
    void release(Vec2 point);
    // Brings canvases_ up to date with the canvases made since it last was.
    void syncCanvases() const;
    // The active canvases, back to front, each laid out for the screen as it is now.
    const std::vector<Canvas*>& liveCanvases() const;

    World& world_;
    // Every canvas of the world in creation order (the order componentsOfType gives), kept instead of
    // searched for among every component at each touch: new ones come from the journal, and the list
    // is made again from the world's components when it cannot tell (at first, after the journal
    // overflowed, after a canvas was recycled). Entries read null once their canvas is deleted.
    mutable DrawableJournal journal_;
    mutable std::vector<Ref<Canvas>> canvases_;
    mutable bool rescan_ = true;
    // liveCanvases' answer, kept for its capacity.
    mutable std::vector<Canvas*> live_;
    Ref<UIButton> pressedButton_;
    Ref<TouchControl> touchedControl_;
};

} // namespace sk
