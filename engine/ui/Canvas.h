#pragma once
// The root of a UI overlay: scales a portrait 1080 x 1920 reference layout to the screen.

#include "engine/core/Component.h"
#include "engine/core/Math.h"

namespace sk {

class Canvas : public Component {
  public:
    Vec2 referenceResolution{1080, 1920};
    // 0 scales by width, 1 by height, between blends the two (geometrically).
    float matchWidthOrHeight = 0.5f;
    // Canvases draw and take touches in this order, higher on top.
    int sortOrder = 0;

    // Screen pixels per reference unit for the world's current viewport.
    float scaleFactor() const;
    // The canvas's size in reference units (the viewport over the scale factor).
    Vec2 size() const;
    // Puts the canvas node at the screen's bottom left with the scale factor, so that its children's
    // world positions are screen pixels. Done each frame and before touches are dispatched.
    void layout();

    void onCreate() override;
    void update(float) override { layout(); }

    std::unique_ptr<Component> clone() const override;
};

} // namespace sk
