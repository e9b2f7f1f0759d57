/*
 * Drives a rating panel with stars and three answers. firstSetting hides it and prepares the
 * stored counters; setRateUs opens it unless rating is off or the player has refused for good.
 * Touching a star fills the row up to it, and buttonClickedIndex reports the answer and closes the
 * panel. The counters live in the preference store; the kvrate_ members are copies that
 * playerPrefDegerleriniAl refreshes after each change.
 */
#include "services/KVRateUs.h"

#include "engine/core/Input.h"
#include "engine/core/Log.h"
#include "engine/core/SceneNode.h"
#include "engine/core/World.h"
#include "engine/services/PlatformServices.h"
#include "engine/tween/TweenManager.h"
#include "engine/tween/TweenSequence.h"
#include "engine/tween/Tweens.h"
#include "engine/ui/UIButton.h"
#include "engine/ui/UIImage.h"
#include "services/Enum_TableName.h"
#include "services/KVInternetSend.h"
#include "services/ServicesRoot.h"

#include <algorithm>

namespace sk {

namespace {

PrefStore* storeOf(const Ref<ServicesRoot>& mc) {
    const ServicesRoot* m = mc.get();
    return m && m->platform() ? m->platform()->store.get() : nullptr;
}

SceneNode* nodeOf(const Ref<UIButton>& button) {
    UIButton* b = button.get();
    return b ? &b->node() : nullptr;
}

// The filled look of a star is its child named "Image"; a star without that child is skipped by
// the callers.
SceneNode* filledImage(const Ref<SceneNode>& star) {
    SceneNode* s = star.get();
    return s ? s->find("Image") : nullptr;
}

} // namespace

void KVRateUs::firstSetting() {
    if (SceneNode* panel = gm.get())
        panel->setActive(false);
    PrefStore* store = storeOf(mc);
    if (!store)
        return;
    // The marker shows that the counters exist. Without this test every start would set them back
    // to 0 and forget a refusal.
    if (!store->hasKey(markerKey)) {
        store->setInt(markerKey, 1);
        store->setInt(shownKey, 0);
        store->setInt(neverKey, 0);
        store->setInt(gamesSinceKey, 0);
    }
    playerPrefDegerleriniAl();
}

// Without a store the members keep the values they had.
void KVRateUs::playerPrefDegerleriniAl() {
    if (PrefStore* store = storeOf(mc)) {
        kvrate_kacdefagosterildi = store->getInt(shownKey);
        kvrate_birdahagosterilmesin_mi = store->getInt(neverKey);
        kvrate_ensongosterimdensonrakacoyungecti = store->getInt(gamesSinceKey);
    }
}

void KVRateUs::setRateUs() {
    const ServicesRoot* m = mc.get();
    PrefStore* store = storeOf(mc);
    if (!m || !m->ratingSwitchedOn() || !store)
        return;
    playerPrefDegerleriniAl();
    if (kvrate_birdahagosterilmesin_mi == 1)
        return;
    store->setInt(gamesSinceKey, store->getInt(gamesSinceKey) + 1);
    playerPrefDegerleriniAl();

    if (UIImage* backdrop = backGround.get()) {
        // The full colour is remembered once, because a later call may come in the middle of a
        // fade: with a target alpha of 0.8 interrupted at 0.4, reading it again would make 0.4 the
        // new target.
        if (!backdropColor_)
            backdropColor_ = backdrop->color;
        const Rgba target = *backdropColor_;
        // The old fade is stopped first, or it would go on writing to the same colour beside the
        // new one.
        world().tweens().killTarget(backdrop->node());
        backdrop->color = Rgba(target.r, target.g, target.b, 0.0f);
        Tweens::color(*backdrop, target, 0.9f);
    }
    show();
}

void KVRateUs::show() {
    if (PrefStore* store = storeOf(mc)) {
        store->setInt(shownKey, store->getInt(shownKey) + 1);
        store->setInt(gamesSinceKey, 0);
    }
    // revealButtons compares the member, not the store, so the copy has to include this showing.
    playerPrefDegerleriniAl();

    starCount = 0;
    for (const auto& star : stars)
        if (SceneNode* image = filledImage(star)) {
            // A star touched during the previous showing may still have its filling pending, which
            // would switch the image on again after this reset.
            world().tweens().killTarget(*image);
            image->setActive(false);
        }
    if (SceneNode* panel = gm.get())
        panel->setActive(true);
    if (SceneNode* never = nodeOf(button_DontAskAgain))
        never->setActive(false);
    SceneNode* later = nodeOf(button_MaybeLater);
    // Without a later button no wait is started, so revealButtons does not run and the never
    // button stays hidden.
    if (!later)
        return;
    later->setActive(false);
    // The later button waits 1.5 s, timed by a scale tween to the scale it already has; a newer showing
    // restarts the wait.
    world().tweens().killTarget(*later);
    Ref<KVRateUs> self(*this);
    Tweens::scale(*later, later->localScale(), 1.5f)->onComplete([self] {
        if (KVRateUs* rate = self.get())
            rate->revealButtons();
    });
}

void KVRateUs::revealButtons() {
    if (SceneNode* later = nodeOf(button_MaybeLater))
        later->setActive(true);
    // The current showing is already counted: with a limit of 3 the never button appears from the
    // third showing on.
    if (kvrate_kacdefagosterildi >= dontAskAgainButunu_kacGosterimdensonraciksin)
        if (SceneNode* never = nodeOf(button_DontAskAgain))
            never->setActive(true);
}

// The index counts from 0: touching index 2 of five stars clears stars 4 and 3, sets starCount to
// 3 and fills 0, 1 and 2 after 0, 0.03 and 0.06 s. An index of -1 clears the row, and with no
// stars at all both loops are skipped.
void KVRateUs::starButtonClicked_index(int32_t index) {
    const int32_t last = int32_t(stars.size()) - 1;
    // Only the scene's stars call this; an index beyond them counts as the nearest end.
    index = std::clamp(index, int32_t(-1), last);
    for (int32_t i = last; i > index; --i)
        if (SceneNode* image = filledImage(stars[size_t(i)])) {
            world().tweens().killTarget(*image);
            image->setActive(false);
        }
    starCount = index + 1;
    float delay = 0.0f;
    // The delay grows in the loop header, so a star skipped by continue still takes up its time
    // step.
    for (int32_t j = 0; j <= index; ++j, delay += 0.03f) {
        SceneNode* image = filledImage(stars[size_t(j)]);
        if (!image)
            continue;
        // A filling still under way from an earlier touch must not outlive this one.
        world().tweens().killTarget(*image);
        Ref<SceneNode> imageRef(*image);
        // The sequence is tied to the image itself, which is what lets the killTarget calls on
        // that image cancel a filling that has not started yet.
        Tweens::sequence(*image)->appendInterval(delay).appendCallback([imageRef] {
            if (SceneNode* n = imageRef.get()) {
                n->setActive(true);
                Tweens::punchScale(*n, Vec3(0.3f, 1.1f, 0.0f), 0.2f, 1, 1.0f);
            }
        });
    }
}

// One number carries every answer: the star count, 0 when no star was touched, -1 for later and -2
// for never again.
void KVRateUs::sendChoice(int32_t starCountValue) {
    const ServicesRoot* m = mc.get();
    KVInternetSend* sender = m ? m->reportSender() : nullptr;
    if (!sender)
        return;
    sender->newSendSetting(Enum_TableName::pellinor_rate_us);
    sender->addValue("star_count", starCountValue);
    sender->sendToServer();
}

void KVRateUs::buttonClickedIndex(int32_t index) {
    Log::write("button clicked index= " + std::to_string(index));
    switch (index) {
    case 2:
        sendChoice(-2);
        // Stored as 1, the value setRateUs tests before it opens the panel.
        if (PrefStore* store = storeOf(mc))
            store->setInt(neverKey, 1);
        playerPrefDegerleriniAl();
        break;
    case 1:
        sendChoice(-1);
        break;
    case 0: {
        sendChoice(starCount);
        const ServicesRoot* m = mc.get();
        // The market scheme opens the app's page in Android's store app. Without a device the
        // answer is still reported and the panel still closes.
        if (m && m->platform() && m->platform()->device)
            m->platform()->device->openUrl("market://details?id=" + m->platform()->settings.appId);
        break;
    }
    default:
        // An unknown index returns here, so the panel stays open.
        return;
    }
    if (SceneNode* panel = gm.get())
        panel->setActive(false);
}

void KVRateUs::update(float /*deltaTime*/) {
    // The T key goes through the same checks and counting as any other call of setRateUs.
    if (world().input().wasPressed(Key::T))
        setRateUs();
}

bool KVRateUs::isOpen() const {
    const SceneNode* panel = gm.get();
    return panel && panel->activeSelf();
}

// The panel is tested too, because the 1.5 s wait can end after it was closed and leave the
// button's own flag on.
bool KVRateUs::laterShown() const {
    const SceneNode* later = nodeOf(button_MaybeLater);
    return isOpen() && later && later->activeSelf();
}

bool KVRateUs::neverShown() const {
    const SceneNode* never = nodeOf(button_DontAskAgain);
    return isOpen() && never && never->activeSelf();
}

} // namespace sk
