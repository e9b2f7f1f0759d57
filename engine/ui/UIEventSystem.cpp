/*
 * Turns pointer events into button clicks and touches on a control. A press finds the topmost node
 * that takes touches and remembers either its control or its button; the release ends that
 * control's touch or clicks that button. Both are held by references that can go empty, so they
 * are tested again before use. Hit tests rebuild the draw order from the canvases at the time of
 * the event.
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

// A parent goes in before its children, and later siblings after earlier ones, so the end of the
// list is on top. An inactive or destroyed node leaves out its whole subtree.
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

std::vector<SceneNode*> UIEventSystem::drawOrder() const {
    std::vector<Canvas*> canvases;
    for (Canvas* c : world_.componentsOfType<Canvas>())
        if (c->isActiveAndEnabled())
            canvases.push_back(c);
    // The stable sort keeps canvases with equal sortOrder in the order the world lists them.
    std::stable_sort(canvases.begin(), canvases.end(),
                     [](const Canvas* a, const Canvas* b) { return a->sortOrder < b->sortOrder; });
    std::vector<SceneNode*> out;
    for (Canvas* c : canvases) {
        // Rectangles are compared with the point in screen pixels, so the canvas scale must match
        // the current viewport first.
        c->layout();
        for (const auto& child : c->node().children())
            collect(*child, out);
    }
    return out;
}

SceneNode* UIEventSystem::hitTest(Vec2 point) const {
    const auto order = drawOrder();
    for (auto it = order.rbegin(); it != order.rend(); ++it)
        if (takesTouches(**it) && contains(**it, point))
            return *it;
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
        // Cleared before the call, because touchUp runs a callback that may come back here.
        touchedControl_.reset();
        control->touchUp(point);
    }
    if (UIButton* button = pressedButton_.get(); button && button->isActiveAndEnabled()) {
        pressedButton_.reset();
        const SceneNode* hit = hitTest(point);
        // Sliding off the button before letting go cancels the click; ending on a picture or text
        // inside the same button still counts.
        if (hit && hit->getComponentInParent<UIButton>() == button)
            button->click();
    }
    pressedButton_.reset();
}

void UIEventSystem::onBeforeUpdate(float /*deltaTime*/) {
    dispatch(world_.input());
}

void UIEventSystem::dispatch(const Input& input) {
    // Events run in order, so a down and an up within one frame still make a full click, and no
    // drag follows because the control has been let go.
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
