#pragma once
// Scales the HUD's canvas so the whole 1080 x 1920 reference layout fits on any screen: by width on
// screens narrower than the reference, by height on wider ones.

#include "engine/core/Component.h"
#include "engine/core/Math.h"

namespace sk {

class HudScaler : public Component {
  public:
    static constexpr Vec2 referenceResolution{1080, 1920};
    // Screen pixels per reference pixel on a screen of `screenSize` pixels.
    static float scaleForScreen(Vec2 screenSize);

    void onCreate() override { apply(); }
    void update(float) override { apply(); }

  private:
    // Sets the canvas on this node to match width or height, and lays it out.
    void apply();
};

} // namespace sk
