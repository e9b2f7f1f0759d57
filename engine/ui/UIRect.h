#pragma once
// Placement of a UI element: an anchor in its parent's rectangle, a pivot, a size and an offset.

#include "engine/core/Component.h"
#include "engine/core/Math.h"
#include "engine/ui/ScreenRect.h"

namespace sk {

class UIRect : public Component {
  public:
    // Point of the parent's rectangle the element hangs from (0..1 each way; 0.5, 0.5 is the centre).
    Vec2 anchor{0.5f, 0.5f};
    // Point of the element that sits at its position (0..1 each way).
    Vec2 pivot{0.5f, 0.5f};
    // Size in the parent's units (reference pixels under a canvas).
    Vec2 size{100, 100};
    // Stretches to the parent's full rectangle instead of using `size` and the anchor.
    bool stretch = false;

    // The pivot's offset from the anchor point. Reads and writes the node's local position, which
    // stays the one source of the element's place.
    Vec2 anchoredPosition() const;
    void setAnchoredPosition(Vec2 position);

    // The element's size in its own units (the parent's rectangle when stretched).
    Vec2 effectiveSize() const;
    // The element's rectangle on screen, in pixels.
    ScreenRect screenRect() const;
    // The parent's rectangle in the parent's local units, relative to the parent's pivot.
    void parentRect(Vec2& min, Vec2& max) const;

    // A new element sits on its anchor.
    void onCreate() override { setAnchoredPosition(Vec2(0)); }

    std::unique_ptr<Component> clone() const override;
};

} // namespace sk
