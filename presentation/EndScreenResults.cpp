/*
 * Fills the end screen's result lines and runs its celebration. show() writes the texts, restarts
 * the pop-in tweens and deals each confetti piece a start point, a fall speed, a spin and a sway.
 * update() then places the pieces from those values and the time since show(), so nothing adds up
 * from frame to frame but the clock. Node references are tested before use, and an absent one
 * drops only its own part.
 */
#include "presentation/EndScreenResults.h"

#include "engine/core/World.h"
#include "engine/tween/TweenManager.h"
#include "engine/tween/Tweens.h"
#include "engine/ui/UIRect.h"
#include "engine/ui/UIText.h"

#include <cmath>
#include <cstdio>

namespace sk {

std::string EndScreenResults::timeLine(float seconds) {
    // The finite test comes before the cast because converting infinity to long is undefined, and
    // NaN already fails the comparison. Fractions are cut off: 125.9 gives 2:05, and an hour shows
    // as 60:00.
    const long whole = seconds > 0 && std::isfinite(seconds) ? long(seconds) : 0;
    char text[32];
    std::snprintf(text, sizeof text, "Time %ld:%02ld", whole / 60, whole % 60);
    return text;
}

void EndScreenResults::show(const HudGame::LevelResult& result) {
    if (UIText* t = earnedText.get())
        t->text = earnedLine(result.earned);
    if (UIText* t = servedText.get())
        t->text = servedLine(result.served);
    if (UIText* t = lostText.get())
        t->text = lostLine(result.lost);
    if (UIText* t = timeText.get())
        t->text = timeLine(result.seconds);

    TweenManager& tweens = world().tweens();
    if (SceneNode* p = plate.get()) {
        tweens.killTarget(*p);
        p->setLocalScale(Vec3(0.6f, 0.6f, 1));
        Tweens::scale(*p, Vec3(1), 0.35f);
    }
    // The stars pop one after another.
    if (SceneNode* s = stars.get())
        for (size_t i = 0; i < s->childCount(); ++i)
            if (SceneNode* star = s->child(i)) {
                tweens.killTarget(*star);
                star->setLocalScale(Vec3(0.01f, 0.01f, 1));
                // Only the pop's delay grows with the index: the third star starts at 0.65 s and
                // is full size at 0.95 s, while the tilt starts at 0.25 s for all.
                Tweens::scale(*star, Vec3(1), 0.3f)->setDelay(0.25f + 0.2f * float(i));
                Tweens::rotateLocal(*star, Vec3(0, 0, i % 2 ? -20.0f : 20.0f), 0.6f)->setDelay(0.25f);
            }

    // The confetti starts above the screen, each piece at its own height, speed and spin.
    pieces_.clear();
    clock_ = 0;
    SceneNode* c = confetti.get();
    if (!c)
        return;
    // Its own fixed scatter, not the world's random source: the next level draws what it always drew.
    uint32_t seed = 0x9e3779b9u;
    const auto range = [&seed](float lo, float hi) {
        // Unsigned overflow wraps by definition. The top 24 bits over 2^24 give a fraction from 0
        // up to, but not including, 1.
        seed = seed * 1664525u + 1013904223u;
        return lo + (hi - lo) * float(seed >> 8) / float(1u << 24);
    };
    for (size_t i = 0; i < c->childCount(); ++i)
        if (SceneNode* piece = c->child(i)) {
            Piece p;
            p.node = *piece;
            p.from = Vec2(range(-540.0f, 540.0f), range(980.0f, 1900.0f));
            p.speed = range(260.0f, 520.0f);
            p.spin = range(-240.0f, 240.0f);
            p.sway = range(20.0f, 70.0f);
            pieces_.push_back(p);
        }
}

void EndScreenResults::update(float dt) {
    clock_ += dt;
    // The confetti falls past the bottom and comes round again from the top while the screen shows.
    constexpr float span = 2000;
    for (size_t i = 0; i < pieces_.size(); ++i) {
        SceneNode* n = pieces_[i].node.get();
        auto* rect = n ? n->getComponent<UIRect>() : nullptr;
        if (!rect)
            continue;
        const Piece& p = pieces_[i];
        float y = p.from.y - p.speed * clock_;
        // Wraps the height to above -1000 and at most 1000. The added 8000 keeps fmod's argument
        // positive for start heights up to 1900. A y of -1120 gives 10120, remainder 120, so the
        // piece stands at 880.
        y = 1000 - std::fmod(1000 - y + span * 4, span);
        const float x = p.from.x + p.sway * std::sin(clock_ * 2.1f + float(i));
        rect->setAnchoredPosition(Vec2(x, y));
        n->setLocalEulerAngles(Vec3(0, 0, p.spin * clock_));
    }
}

} // namespace sk
