#pragma once
// The full-screen touch surface under the UI: gets every touch no other element takes.

#include "engine/core/Component.h"
#include "engine/core/Math.h"

#include <functional>

namespace sk {

class TouchControl : public Component {
  public:
    // Screen pixels, origin bottom left.
    std::function<void(Vec2)> onTouchDown;
    std::function<void(Vec2)> onTouchUp;
};

} // namespace sk
