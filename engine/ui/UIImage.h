#pragma once
// A UI picture: a sprite tinted by a colour, or a flat colour, optionally with rounded corners.

#include "engine/core/Component.h"
#include "engine/ui/Sprite.h"

#include <memory>

namespace sk {

class UIImage : public Component {
  public:
    Rgba color{1};
    SpritePtr sprite;       // null: a flat colour
    float cornerRadius = 0; // in the element's units
    // Takes touches, so they do not reach what lies below. Off by default: bubbles, coins and captions
    // over the play field let taps through; full-screen panels and dialogs turn it on.
    bool blocksTouches = false;

    std::unique_ptr<Component> clone() const override {
        auto c = std::make_unique<UIImage>();
        c->color = color;
        c->sprite = sprite;
        c->cornerRadius = cornerRadius;
        c->blocksTouches = blocksTouches;
        return c;
    }
};

} // namespace sk
