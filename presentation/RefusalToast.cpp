/*
 * Shows a panel for a moment, shaking it sideways about its rest position while a hint is held at
 * alpha 0. show() saves the position and the alpha, update() counts the time and moves the panel,
 * and hide() puts both back.
 */
#include "presentation/RefusalToast.h"

#include "engine/ui/UIRect.h"
#include "engine/ui/UIText.h"

#include <cmath>

namespace sk {

void RefusalToast::show() {
    SceneNode* p = panel.get();
    if (!p)
        return;
    auto* rect = p->getComponent<UIRect>();
    // Read once only: during a shake the rect is off its rest place, and saving that would shift
    // the pill for good.
    if (rect && !restKept_) {
        restAt_ = rect->anchoredPosition();
        restKept_ = true;
    }
    p->setActive(true);
    // Skipped while already showing, when the alpha is 0 and saving it would leave the hint
    // invisible.
    if (UIText* h = hint.get(); h && !showing_) {
        hintAlpha_ = h->color.a;
        h->color.a = 0;
    }
    showing_ = true;
    shownFor_ = 0;
    if (rect)
        rect->setAnchoredPosition(restAt_);
}

bool RefusalToast::shown() const {
    const SceneNode* p = panel.get();
    return showing_ && p && p->activeInHierarchy();
}

bool RefusalToast::screenRect(ScreenRect& out) const {
    if (!shown())
        return false;
    const auto* rect = panel->getComponent<UIRect>();
    if (!rect)
        return false;
    out = rect->screenRect();
    return true;
}

void RefusalToast::hide() {
    showing_ = false;
    if (SceneNode* p = panel.get()) {
        if (auto* rect = p->getComponent<UIRect>(); rect && restKept_)
            rect->setAnchoredPosition(restAt_);
        p->setActive(false);
    }
    if (UIText* h = hint.get())
        h->color.a = hintAlpha_;
}

void RefusalToast::update(float dt) {
    if (!showing_)
        return;
    shownFor_ += dt;
    if (shownFor_ >= showSeconds) {
        hide();
        return;
    }
    // A side-to-side shake that dies away and ends where it began, as the refused tag's does.
    const float f = std::fmin(shownFor_ / shakeSeconds, 1.0f);
    // Three sine turns under a shrinking width: at 0.0375 s f is 1/12, the sine about 1 and x
    // about 22.
    const float x = shakeWidth * (1 - f) * std::sin(f * 6.2832f * 3);
    if (SceneNode* p = panel.get())
        if (auto* rect = p->getComponent<UIRect>())
            rect->setAnchoredPosition(restAt_ + Vec2(x, 0));
}

} // namespace sk
