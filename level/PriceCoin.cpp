/*
 * Keeps a price label's coin in step with the level's money and answers taps the money cannot
 * cover. Each frame update() compares the price on the stall or spot with the money total and,
 * only when the answer changes, recolours the coin's two materials. A refused tap takes a separate
 * path: refuse() shakes the tag's parts with a tween and asks the game panel for its toast. Both
 * paths find the level by climbing the node tree from the label.
 */
#include "level/PriceCoin.h"

#include "engine/core/World.h"
#include "engine/tween/TweenManager.h"
#include "engine/tween/Tweens.h"
#include "fixtures/ToiletPC.h"
#include "fixtures/WaitPointPC.h"
#include "level/LevelPC.h"
#include "presentation/PanelGame.h"
#include "presentation/RefusalToast.h"

#include <cmath>

namespace sk {

namespace {

const Rgba litFace(1, 0.9f, 0.32f, 1);
const Rgba litRim(0.86f, 0.45f, 0.02f, 1);
const Rgba dimFace(0.72f, 0.70f, 0.66f, 1);
const Rgba dimRim(0.50f, 0.48f, 0.46f, 1);

// How far and how long the tag shakes, in the label's own units.
constexpr float shakeWidth = 0.14f;
constexpr float shakeSeconds = 0.45f;

} // namespace

const LevelPC* PriceCoin::level() const {
    // The label sits under "Money" on the element's root, which the level holds somewhere above.
    const SceneNode* money = node().parent();
    const SceneNode* root = money ? money->parent() : nullptr;
    const LevelPC* live = nullptr;
    // The climb starts above the element's root and stops at the nearest LevelPC.
    for (const SceneNode* n = root ? root->parent() : nullptr; n && !live; n = n->parent())
        live = n->getComponent<LevelPC>();
    return live;
}

std::optional<bool> PriceCoin::affordable() const {
    const SceneNode* money = node().parent();
    const SceneNode* root = money ? money->parent() : nullptr;
    if (!root)
        return std::nullopt;
    int32_t price = 0;
    if (const auto* stall = root->getComponent<ToiletPC>())
        price = stall->openedMoney;
    else if (const auto* spot = root->getComponent<WaitPointPC>())
        price = spot->openedMoney;
    else
        return std::nullopt;
    const LevelPC* live = level();
    if (!live)
        return std::nullopt;
    // Money equal to the price is enough: 50 against 50 lights the coin.
    return live->state().moneyTotal >= price;
}

void PriceCoin::show(bool on) {
    if (face)
        face->color = on ? litFace : dimFace;
    if (rim)
        rim->color = on ? litRim : dimRim;
}

void PriceCoin::update(float) {
    const std::optional<bool> now = affordable();
    // An unknown answer leaves the coin as it was. An empty lit_ equals neither true nor false, so
    // the first known answer gets through and sets the colours.
    if (!now || now == lit_)
        return;
    // Taken before lit_ is overwritten. A tag whose first answer is already true lights up without
    // a pulse.
    const bool turnedLit = lit_.has_value() && *now;
    lit_ = now;
    show(*now);
    if (turnedLit)
        if (SceneNode* c = coin.get()) {
            // An earlier pulse is stopped first, so two tweens never scale the coin at once.
            world().tweens().killTarget(*c);
            Tweens::punchScale(*c, Vec3(0.6f), 0.5f, 6);
        }
}

void PriceCoin::refuse() {
    SceneNode* p = plate.get();
    SceneNode* t = priceText.get();
    SceneNode* c = coin.get();
    // Read on the first refusal only. A second tap during a shake would otherwise store shifted
    // places as the resting ones, and the tag would drift.
    if (!placesKept_) {
        plateAt_ = p ? p->localPosition() : Vec3(0);
        textAt_ = t ? t->localPosition() : Vec3(0);
        coinAt_ = c ? c->localPosition() : Vec3(0);
        placesKept_ = true;
    }
    // A side-to-side shake that dies away and ends where it began; the tween belongs to the label.
    const Ref<SceneNode> plateRef = plate, textRef = priceText, coinRef = coin;
    const Vec3 plateAt = plateAt_, textAt = textAt_, coinAt = coinAt_;
    Tweens::value(
        node(), [] { return 0.0f; },
        [=](float f) {
            // Three full sine waves whose width shrinks as f runs from 0 to 1. At f = 1/12 the
            // sine is 1 and x is about 0.14 * 0.917 = 0.128; at f = 1 the factor (1 - f) brings x
            // to 0.
            const float x = shakeWidth * (1 - f) * std::sin(f * 6.2832f * 3);
            if (SceneNode* n = plateRef.get())
                n->setLocalPosition(plateAt + Vec3(x, 0, 0));
            if (SceneNode* n = textRef.get())
                n->setLocalPosition(textAt + Vec3(x, 0, 0));
            if (SceneNode* n = coinRef.get())
                n->setLocalPosition(coinAt + Vec3(x, 0, 0));
        },
        1, shakeSeconds);

    const LevelPC* live = level();
    const PanelGame* panel = live ? live->gamePanel() : nullptr;
    if (RefusalToast* toast = panel ? panel->refusalToast.get() : nullptr)
        toast->show();
}

void PriceCoin::refuseOn(SceneNode& element) {
    if (SceneNode* label = element.find("Money/Money"))
        if (auto* coin = label->getComponent<PriceCoin>())
            coin->refuse();
}

const PriceCoin* PriceCoin::of(const SceneNode& element) {
    const SceneNode* label = element.find("Money/Money");
    return label ? label->getComponent<PriceCoin>() : nullptr;
}

} // namespace sk
