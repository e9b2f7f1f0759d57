#pragma once
// A UI text: a string drawn in the element's rectangle with a size, alignment and colour.

#include "engine/core/Component.h"
#include "engine/core/Math.h"
#include "engine/scene/WorldText.h"

#include <string>

namespace sk {

class UIText : public Component {
  public:
    std::string text;
    float fontSize = 48; // in the element's units
    Rgba color{1};
    TextAlign align = TextAlign::Center;
    bool raycastTarget = false;
};

} // namespace sk
