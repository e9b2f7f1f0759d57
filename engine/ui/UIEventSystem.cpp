/*
 * Turns pointer events into button clicks and joystick touches. Before each update the canvas list
 * is brought up to date and the frame's events are dispatched. A press searches the canvases from
 * front to back and remembers a touch control or a button; the release ends that touch, or clicks
 * the button if the pointer is still on it. Hit testing and drawing use the same sorted canvas
 * list, so what is drawn on top is also tried first.
 */
#include "engine/ui/UIEventSystem.h"

#include "engine/core/World.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/TouchControl.h"
#include "engine/ui/UIButton.h"
#include "engine/ui/UIImage.h"
#include "engine/ui/UIRect.h"
#include "engine/ui/UIText.h"

#include <algorithm>

namespace sk {

UIEventSystem::~UIEventSystem() = default;

namespace {

// Adds a node before its children, so they are drawn over it; an inactive or destroyed node leaves
// out its whole subtree.
void collect(SceneNode& node, std::vector<SceneNode*>& out) {
    if (!node.activeSelf() || node.isDestroyed())
        return;
    out.push_back(&node);
    for (const auto& child : node.children())
        collect(*child, out);
}

bool takesTouches(const SceneNode& node) {
    if (auto* c = node.getComponent<TouchControl>(); c && c->enabled())
        return true;
    // The button's enabled state is not asked: a disabled one still absorbs the touch, and press()
    // then declines to remember it.
    if (node.getComponent<UIButton>())
        return true;
    if (auto* i = node.getComponent<UIImage>(); i && i->enabled() && i->blocksTouches)
        return true;
    if (auto* t = node.getComponent<UIText>(); t && t->enabled() && t->blocksTouches)
        return true;
    return false;
}

bool contains(const SceneNode& node, Vec2 point) {
    if (node.getComponent<TouchControl>())
        return true; // full screen
    const auto* rect = node.getComponent<UIRect>();
    return rect && rect->screenRect().contains(point);
}

} // namespace

void UIEventSystem::syncCanvases() const {
    if (rescan_ || journal_.overflowed()) {
        canvases_.clear();
        for (Canvas* c : world_.componentsOfType<Canvas>())
            canvases_.emplace_back(c);
        rescan_ = false;
    } else {
        // Drawables of every kind and every world are recorded; only this world's canvases are kept.
        for (const Ref<Component>& r : journal_.entries())
            if (auto* c = dynamic_cast<Canvas*>(r.get()); c && &c->world() == &world_)
                canvases_.emplace_back(c);
    }
    // Cleared after a rebuild too: the journal's canvases are in the list by then, and reading
    // them later would add them twice.
    journal_.clear();
    std::erase_if(canvases_, [](const Ref<Canvas>& c) { return !c.get(); });
}

// The answer is a shared member that the next call refills, so a caller must be done with it
// before anything asks again.
const std::vector<Canvas*>& UIEventSystem::liveCanvases() const {
    syncCanvases();
    live_.clear();
    for (const Ref<Canvas>& ref : canvases_)
        if (Canvas* c = ref.get(); c && !c->isDestroyed() && c->isActiveAndEnabled())
            live_.push_back(c);
    // A stable sort keeps creation order among equals: of two canvases with order 0, the later one
    // lies on top.
    std::stable_sort(live_.begin(), live_.end(),
                     [](const Canvas* a, const Canvas* b) { return a->sortOrder < b->sortOrder; });
    for (Canvas* c : live_)
        c->layout();
    return live_;
}

std::vector<SceneNode*> UIEventSystem::drawOrder() const {
    std::vector<SceneNode*> out;
    for (Canvas* c : liveCanvases())
        for (const auto& child : c->node().children())
            collect(*child, out);
    return out;
}

namespace {

// The last node of the subtree in drawing order that takes touches at `point`: drawing order is the
// node then its children, so backwards it is the children from the last, then the node.
SceneNode* topmostIn(SceneNode& node, Vec2 point) {
    if (!node.activeSelf() || node.isDestroyed())
        return nullptr;
    const auto& children = node.children();
    for (auto it = children.rbegin(); it != children.rend(); ++it)
        if (SceneNode* hit = topmostIn(**it, point))
            return hit;
    // Reached when no child took the point, so a touch-blocking caption wins over its button;
    // press() climbs back to the button from there.
    return takesTouches(node) && contains(node, point) ? &node : nullptr;
}

} // namespace

SceneNode* UIEventSystem::hitTest(Vec2 point) const {
    const std::vector<Canvas*>& canvases = liveCanvases();
    for (auto c = canvases.rbegin(); c != canvases.rend(); ++c) {
        const auto& children = (*c)->node().children();
        for (auto it = children.rbegin(); it != children.rend(); ++it)
            if (SceneNode* hit = topmostIn(**it, point))
                return hit;
    }
    return nullptr;
}

void UIEventSystem::press(Vec2 point) {
    pressedButton_.reset();
    touchedControl_.reset();
    SceneNode* hit = hitTest(point);
    if (!hit)
        return;
    if (auto* control = hit->getComponent<TouchControl>(); control && control->enabled()) {
        touchedControl_ = control;
        control->touchDown(point);
        return;
    }
    // A picture or text inside a button belongs to the button.
    if (auto* button = hit->getComponentInParent<UIButton>(); button && button->isActiveAndEnabled())
        pressedButton_ = button;
}

void UIEventSystem::release(Vec2 point) {
    if (TouchControl* control = touchedControl_.get(); control && !control->isDestroyed()) {
        touchedControl_.reset();
        control->touchUp(point);
    }
    if (UIButton* button = pressedButton_.get(); button && button->isActiveAndEnabled()) {
        pressedButton_.reset();
        // Sliding off before letting go cancels the click: the release has to reach the same
        // button, directly or through something inside it.
        const SceneNode* hit = hitTest(point);
        if (hit && hit->getComponentInParent<UIButton>() == button && button->interactable) {
            button->click();
            if (onButtonClick)
                onButtonClick();
        }
    }
    // Also forgets a button that was disabled or deactivated while held, which the branch above
    // passes over.
    pressedButton_.reset();
}

void UIEventSystem::onBeforeUpdate(float /*deltaTime*/) {
    // Once a frame, so the journal holds at most a frame's new drawables.
    syncCanvases();
    dispatch(world_.input());
}

void UIEventSystem::onNodeRecycled(SceneNode& node) {
    // This just marks the list; the next syncCanvases() rebuilds it.
    if (node.getComponent<Canvas>())
        rescan_ = true;
}

// Events run in their recorded order, so a press and a release within one frame still make a
// click. The move comes last, so a control pressed in this frame already gets the pointer's
// current place.
void UIEventSystem::dispatch(const Input& input) {
    for (const auto& e : input.pointerEvents()) {
        if (e.down)
            press(e.position);
        else
            release(e.position);
    }
    // A drag moves the control's handle.
    if (TouchControl* control = touchedControl_.get();
        control && !control->isDestroyed() && input.pointerHeld())
        control->touchMove(input.pointerPosition());
}

} // namespace sk
