#pragma once
// A clickable UI element: calls back when a touch goes down and up on it.

#include "engine/core/Component.h"

#include <functional>

namespace sk {

class UIButton : public Component {
  public:
    std::function<void()> onClick;
    bool interactable = true;

    void click() {
        if (interactable && onClick)
            onClick();
    }
};

} // namespace sk
