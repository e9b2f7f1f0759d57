/*
 * Sizes and places the HUD's bars and items from a HudLayout worked out for the current viewport
 * and safe area. update() compares the viewport, insets and canvas size with those of the last
 * pass and calls apply() only on a difference. apply() stores all three first, then sets the top
 * bar, the bottom bar and the items.
 */
#include "presentation/HudBarLayout.h"

#include "engine/core/World.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/UIRect.h"
#include "presentation/HudLayout.h"

#include <utility>
#include <vector>

namespace sk {

void HudBarLayout::update(float) {
    const Canvas* canvas = node().getComponent<Canvas>();
    const Vec2 canvasSize = canvas ? canvas->size() : Vec2(0);
    // laidOut_ keeps the zero defaults from passing for a finished layout. The canvas size is only
    // a trigger; the HudLayout is not computed from it.
    if (laidOut_ && screen_ == world().viewportSize() && insets_ == world().safeAreaInsets() &&
        canvas_ == canvasSize)
        return;
    apply();
}

void HudBarLayout::apply() {
    const Canvas* canvas = node().getComponent<Canvas>();
    screen_ = world().viewportSize();
    insets_ = world().safeAreaInsets();
    canvas_ = canvas ? canvas->size() : Vec2(0);
    laidOut_ = true;
    const HudLayout l = HudLayout::forScreen(screen_, insets_);
    const float k = l.contentScale;

    if (SceneNode* bar = topBar.get())
        if (auto* rect = bar->getComponent<UIRect>()) {
            // l.topBar already includes the content scale and the inset, so this bar is not scaled
            // itself: in landscape, k 1.6 and an inset of 30 give 150 * 1.6 + 30 = 270.
            rect->size.y = l.topBar;
            rect->setAnchoredPosition(Vec2(0));
        }
    if (SceneNode* bar = bottomBar.get())
        if (auto* rect = bar->getComponent<UIRect>()) {
            // The bar's contents keep their places from its anchors: a child's place is held in the
            // bar's units from its corner, so it is set again once the bar has its new height.
            std::vector<std::pair<UIRect*, Vec2>> children;
            for (const auto& c : bar->children())
                if (auto* childRect = c->getComponent<UIRect>())
                    children.emplace_back(childRect, childRect->anchoredPosition());
            // Height before the bar's own scale is applied: 115 at k 1.6 covers 184.
            rect->size.y = l.landscape ? HudLayout::landscapeBottomRow : HudLayout::portraitBottomBar;
            for (const auto& [childRect, at] : children)
                childRect->setAnchoredPosition(at);
            bar->setLocalScale(Vec3(k, k, 1));
            rect->setAnchoredPosition(Vec2(0, l.insets.bottom));
            if (SceneNode* fill = bottomFill.get()) {
                fill->setActive(l.insets.bottom > 0);
                // Dividing by k cancels the bar's scale: an inset of 40 at k 1.6 gives 25 + 1 =
                // 26, which covers 41.6.
                if (auto* f = fill->getComponent<UIRect>()) {
                    // Under the bar down to the screen's edge, in the bar's own (scaled) units.
                    f->size.y = l.insets.bottom / k + 1;
                    f->setAnchoredPosition(Vec2(0));
                }
            }
        }
    for (const Item& item : items) {
        SceneNode* n = item.node.get();
        auto* rect = n ? n->getComponent<UIRect>() : nullptr;
        if (!rect)
            continue;
        // Only the landscape offset is scaled; insets are added unscaled. With k 1.5, a
        // right-anchored top item at (-20, -10) and insets of 40 right and 30 top lands at (-70,
        // -45). Items anchored between the sides keep their x.
        Vec2 at = l.landscape ? item.landscape * k : item.portrait;
        at.y += item.edge == Edge::Top ? -l.insets.top : l.insets.bottom;
        if (rect->anchor.x >= 1)
            at.x -= l.insets.right;
        else if (rect->anchor.x <= 0)
            at.x += l.insets.left;
        rect->setAnchoredPosition(at);
        const float s = l.landscape ? k * item.landscapeScale : 1.0f;
        n->setLocalScale(Vec3(s, s, 1));
    }
}

} // namespace sk
