/*
 * Scales the canvas node so that content sized for the reference resolution fits the viewport, and
 * reports the viewport's size in those scaled units.
 */
#include "engine/ui/Canvas.h"

#include "engine/core/World.h"
#include "engine/scene/DrawableJournal.h"

#include <cmath>

namespace sk {

float Canvas::scaleFactor() const {
    const Vec2 screen = world().viewportSize();
    if (referenceResolution.x <= 0 || referenceResolution.y <= 0 || screen.x <= 0 || screen.y <= 0)
        return 1.0f;
    // Blending logarithms weighs doubling and halving equally. A 200 by 800 screen over a 100 by
    // 100 reference gives 1 and 3; a match of 0.5 gives 2, a factor of 4.
    const float w = std::log2(screen.x / referenceResolution.x);
    const float h = std::log2(screen.y / referenceResolution.y);
    return std::exp2(w + (h - w) * matchWidthOrHeight);
}

Vec2 Canvas::size() const {
    return world().viewportSize() / scaleFactor();
}

std::unique_ptr<Component> Canvas::clone() const {
    auto c = std::make_unique<Canvas>();
    c->referenceResolution = referenceResolution;
    c->matchWidthOrHeight = matchWidthOrHeight;
    c->sortOrder = sortOrder;
    return c;
}

void Canvas::onCreate() {
    layout();
    DrawableJournal::record(*this);
}

void Canvas::layout() {
    const float s = scaleFactor();
    node().setLocalPosition(Vec3(0));
    node().setLocalRotation(Quat(1, 0, 0, 0));
    node().setLocalScale(Vec3(s, s, 1));
}

} // namespace sk
