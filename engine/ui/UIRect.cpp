/*
 * Works out where a UI element lies from its anchor, pivot and size, holding no position of its
 * own: offsets are read from and written to the node's local position. The other methods build on
 * parentRect, which asks a parent element for its effective size, so a chain of stretched elements
 * is followed upward until a canvas or a fixed size ends it.
 */
#include "engine/ui/UIRect.h"

#include "engine/core/SceneNode.h"
#include "engine/ui/Canvas.h"

namespace sk {

std::unique_ptr<Component> UIRect::clone() const {
    auto c = std::make_unique<UIRect>();
    c->anchor = anchor;
    c->pivot = pivot;
    c->size = size;
    c->stretch = stretch;
    return c;
}

void UIRect::parentRect(Vec2& min, Vec2& max) const {
    const SceneNode* p = node().parent();
    if (p) {
        if (const auto* canvas = p->getComponent<Canvas>()) {
            min = Vec2(0);
            max = canvas->size();
            return;
        }
        if (const auto* rect = p->getComponent<UIRect>()) {
            const Vec2 s = rect->effectiveSize();
            // Local units count from the parent's pivot: size 200x100 with pivot (0.5, 0.5) gives
            // min (-100, -50) and max (100, 50).
            min = -rect->pivot * s;
            max = min + s;
            return;
        }
    }
    // Without a canvas or element above, the rectangle is empty, so a stretched element has size
    // zero and anchors sit at the origin.
    min = Vec2(0);
    max = Vec2(0);
}

Vec2 UIRect::effectiveSize() const {
    if (!stretch)
        return size;
    Vec2 mn, mx;
    parentRect(mn, mx);
    return mx - mn;
}

Vec2 UIRect::anchoredPosition() const {
    Vec2 mn, mx;
    parentRect(mn, mx);
    // When stretched, the pivot replaces the anchor, so offset zero covers the parent exactly:
    // over -100..100 with pivot 0.25 the point is -50, and the left edge -50 - 0.25 * 200 = -100.
    const Vec2 a = stretch ? pivot : anchor;
    const Vec2 anchorPoint = mn + (mx - mn) * a;
    return Vec2(node().localPosition()) - anchorPoint;
}

void UIRect::setAnchoredPosition(Vec2 position) {
    Vec2 mn, mx;
    parentRect(mn, mx);
    const Vec2 a = stretch ? pivot : anchor;
    const Vec2 anchorPoint = mn + (mx - mn) * a;
    const Vec3 lp = node().localPosition();
    node().setLocalPosition(Vec3(anchorPoint + position, lp.z));
}

ScreenRect UIRect::screenRect() const {
    // Uses world position and scale only; rotation does not enter the rectangle.
    const Vec3 p = node().position();
    const Vec3 s = node().lossyScale();
    const Vec2 size2 = effectiveSize() * Vec2(s);
    ScreenRect r;
    r.min = Vec2(p) - pivot * size2;
    r.max = r.min + size2;
    return r;
}

} // namespace sk
