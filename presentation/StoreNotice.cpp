#include "presentation/StoreNotice.h"

namespace sk {

void StoreNotice::update(float dt) {
    SceneNode* banner = panel.get();
    if (!banner)
        return;
    // Runs only while the game screen shows, so the seconds are seconds the player could read it.
    if (condition && condition->changes() != told_) {
        told_ = condition->changes();
        if (UIText* t = text.get())
            t->text = condition->notice();
        banner->setActive(true);
        shownFor_ = 0;
        return;
    }
    if (!banner->activeSelf())
        return;
    shownFor_ += dt;
    if (shownFor_ >= showSeconds)
        dismiss();
}

void StoreNotice::dismiss() {
    if (SceneNode* banner = panel.get())
        banner->setActive(false);
}

const std::string* StoreNotice::shownText() const {
    const SceneNode* banner = panel.get();
    const UIText* t = text.get();
    if (!banner || !t || banner->isDestroyed() || !banner->activeInHierarchy())
        return nullptr;
    return &t->text;
}

} // namespace sk
