#pragma once
// A UI text: a string drawn in the element's rectangle with a size, alignment and colour.

#include "engine/core/Component.h"
#include "engine/core/Math.h"
#include "engine/scene/WorldText.h"

#include <memory>
#include <string>

namespace sk {

class UIText : public Component {
  public:
    std::string text;
    float fontSize = 48; // in the element's units
    Rgba color{1};
    TextAlign align = TextAlign::Center;
    // Takes touches (see UIImage); off by default.
    bool blocksTouches = false;

    std::unique_ptr<Component> clone() const override {
        auto c = std::make_unique<UIText>();
        c->text = text;
        c->fontSize = fontSize;
        c->color = color;
        c->align = align;
        c->blocksTouches = blocksTouches;
        return c;
    }
};

} // namespace sk
