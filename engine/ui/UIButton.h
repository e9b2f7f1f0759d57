#pragma once
// A clickable UI element: calls back when a touch goes down and up on it.

#include "engine/core/Component.h"

#include <functional>
#include <memory>

namespace sk {

// A button always takes the touches on its rectangle, even while it is not interactable, so a tap on a
// greyed-out button never reaches the play field below.
class UIButton : public Component {
  public:
    std::function<void()> onClick;
    bool interactable = true;

    // The copy calls the same function: what it reaches is outside the template, as with a button
    // bound to a controller.
    std::unique_ptr<Component> clone() const override {
        auto c = std::make_unique<UIButton>();
        c->onClick = onClick;
        c->interactable = interactable;
        return c;
    }

    void click() {
        if (interactable && onClick)
            onClick();
    }
};

} // namespace sk
