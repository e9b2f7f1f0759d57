/*
 * Fits the reference layout to the screen: apply runs at creation and again each frame, so a
 * resized viewport is picked up on the next update.
 */
#include "presentation/HudScaler.h"

#include "engine/core/World.h"
#include "engine/ui/Canvas.h"

#include <algorithm>
#include <cmath>

namespace sk {

float HudScaler::scaleForScreen(Vec2 screenSize) {
    // Negated comparisons also reject NaN, which would pass a plain test for zero or less.
    if (!(screenSize.x > 0) || !(screenSize.y > 0) || !std::isfinite(screenSize.x) ||
        !std::isfinite(screenSize.y))
        return 1.0f;
    return std::min(screenSize.x / referenceResolution.x, screenSize.y / referenceResolution.y);
}

void HudScaler::apply() {
    Canvas* canvas = node().getComponent<Canvas>();
    if (!canvas)
        return;
    const Vec2 screen = world().viewportSize();
    canvas->referenceResolution = referenceResolution;
    // Cross-multiplying compares the aspects without dividing by a screen height of zero.
    canvas->matchWidthOrHeight =
        screen.x * referenceResolution.y < screen.y * referenceResolution.x ? 0.0f : 1.0f;
    canvas->layout();
}

} // namespace sk
