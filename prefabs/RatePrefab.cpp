/*
 * Assembles the rating prompt from plain UI nodes and wires it to a KVRateUs. The small helpers
 * build on one another: a centred rect first, then an image or a text on its node, then a button
 * made from all of these. The component is created before the panel because the tap handlers
 * capture a Ref to it, and it receives its references to the widgets once they exist. From then on
 * a tap reaches the component as a plain index, so the order of the indices is the contract
 * between the two.
 */
#include "prefabs/RatePrefab.h"

#include "engine/core/World.h"
#include "engine/ui/UIButton.h"
#include "engine/ui/UIImage.h"
#include "engine/ui/UIRect.h"
#include "engine/ui/UIText.h"
#include "services/KVRateUs.h"

#include <algorithm>
#include <cmath>
#include <string>

namespace sk {

namespace {

const Rgba white(1, 1, 1, 1);
const Rgba ink(0.10f, 0.16f, 0.28f, 1);
const Rgba shade(0.05f, 0.08f, 0.15f, 0.78f);
const Rgba card(0.97f, 0.96f, 0.92f, 1);
const Rgba gold(1.0f, 0.80f, 0.12f, 1);
const Rgba emptyStar(0.78f, 0.78f, 0.80f, 1);
const Rgba green(0.22f, 0.70f, 0.45f, 1);
const Rgba grey(0.55f, 0.58f, 0.64f, 1);

UIRect& centred(World& world, const char* name, SceneNode& parent, Vec2 offset, Vec2 size) {
    SceneNode& n = world.createNode(name, &parent);
    auto& rect = n.addComponent<UIRect>();
    rect.size = size;
    rect.setAnchoredPosition(offset);
    return rect;
}

UIImage& image(UIRect& rect, Rgba color, float corner = 0, SpritePtr sprite = nullptr) {
    auto& i = rect.node().addComponent<UIImage>();
    i.color = color;
    i.cornerRadius = corner;
    i.sprite = std::move(sprite);
    return i;
}

UIText& label(World& world, const char* name, SceneNode& parent, Vec2 offset, Vec2 size,
              const std::string& text, float fontSize, Rgba color) {
    UIRect& rect = centred(world, name, parent, offset, size);
    auto& t = rect.node().addComponent<UIText>();
    t.text = text;
    t.fontSize = fontSize;
    t.color = color;
    return t;
}

// A five-pointed star, white so that the image's colour tints it.
SpritePtr starSprite() {
    // Drawn on the first call and kept, so the ten star images of a panel share one sprite.
    static const SpritePtr sprite = [] {
        constexpr int size = 96;
        auto s = std::make_shared<Sprite>(size, size, "star");
        const float c = float(size) * 0.5f;
        // With 96 pixels c is 48, so the points reach 46.08 pixels from the centre and the notches
        // 20.74.
        const float outer = c * 0.96f, inner = outer * 0.45f;
        for (int y = 0; y < size; ++y)
            for (int x = 0; x < size; ++x) {
                // Measured from pixel centres, with dy flipped so that smaller y counts as up;
                // atan2(dx, dy) then gives the angle from straight up, which puts one point at the
                // top.
                const float dx = float(x) + 0.5f - c, dy = c - (float(y) + 0.5f);
                const float d = std::hypot(dx, dy);
                // The star's edge at this angle: between the outer and inner radius, five times round.
                float a = std::atan2(dx, dy);
                const float sector = 2.0f * 3.14159265f / 5.0f;
                // The star is mirror-symmetric, so fabs can fold the left half onto the right and
                // keep fmod's result from going negative. Straight down is 2.5 sectors, which
                // leaves 0.5, a notch.
                a = std::fmod(std::fabs(a), sector) / sector; // 0 at a point, 0.5 between points
                const float t = std::fabs(a - 0.5f) * 2.0f;   // 1 at a point, 0 between
                // Squaring t bends the sides inwards: at t = 0.5 the radius is 20.74 + 25.34 *
                // 0.25, about 27.07.
                const float edge = inner + (outer - inner) * t * t;
                Rgba px = white;
                px.a = std::clamp(edge - d, 0.0f, 1.0f);
                s->setPixel(x, y, px);
            }
        return s;
    }();
    return sprite;
}

UIButton& button(World& world, const char* name, SceneNode& parent, Vec2 offset, Vec2 size, Rgba color,
                 const std::string& text) {
    UIRect& rect = centred(world, name, parent, offset, size);
    // A radius of half the shorter side gives fully round ends: 70 for a 560 by 140 button.
    image(rect, color, std::min(size.x, size.y) * 0.5f);
    label(world, "Text", rect.node(), Vec2(0), size - Vec2(20), text, 54, white);
    return rect.node().addComponent<UIButton>();
}

} // namespace

KVRateUs& RatePrefab::build(World& world, SceneNode& hud, SceneNode& owner) {
    // The component sits under the owner and not inside the panel, so closing the panel does not
    // deactivate it.
    SceneNode& componentNode = world.createNode(componentName, &owner);
    auto& rate = componentNode.addComponent<KVRateUs>();
    const Ref<KVRateUs> rateRef(rate);

    // The backdrop covers the whole screen and takes every touch but the panel's buttons.
    SceneNode& panel = world.createNode(panelName, &hud);
    auto& backRect = panel.addComponent<UIRect>();
    backRect.stretch = true;
    auto& backdrop = image(backRect, shade);
    backdrop.blocksTouches = true;

    UIRect& cardRect = centred(world, "Card", panel, Vec2(0, 40), Vec2(900, 860));
    image(cardRect, card, 48).blocksTouches = true;
    SceneNode& cardNode = cardRect.node();
    label(world, "TextTitle", cardNode, Vec2(0, 320), Vec2(820, 100), "Enjoying the game?", 70, ink);
    label(world, "TextHint", cardNode, Vec2(0, 220), Vec2(820, 70), "Tap the stars to rate it", 46, ink);

    const float spacing = 150;
    for (int i = 0; i < starTotal; ++i) {
        const std::string name = "Star" + std::to_string(i + 1);
        UIRect& starRect =
            centred(world, name.c_str(), cardNode, Vec2((float(i) - 2.0f) * spacing, 60), Vec2(130, 130));
        image(starRect, emptyStar, 0, starSprite());
        UIRect& filled = centred(world, "Image", starRect.node(), Vec2(0), Vec2(130, 130));
        image(filled, gold, 0, starSprite());
        filled.node().setActive(false);
        // The handler holds its Ref and index by value, so it outlives this call, and a tap does
        // nothing once the component is gone. Indices start at 0 although the node names start at
        // 1.
        starRect.node().addComponent<UIButton>().onClick = [rateRef, i] {
            if (KVRateUs* r = rateRef.get())
                r->starButtonClicked_index(i);
        };
        rate.stars.emplace_back(starRect.node());
    }

    UIButton& like = button(world, "ButtonLike", cardNode, Vec2(0, -130), Vec2(560, 140), green, "Rate");
    UIButton& later = button(world, "ButtonLater", cardNode, Vec2(-190, -300), Vec2(340, 120), grey, "Later");
    UIButton& never = button(world, "ButtonNever", cardNode, Vec2(190, -300), Vec2(340, 120), grey, "Never");
    const auto bind = [rateRef](UIButton& b, int index) {
        b.onClick = [rateRef, index] {
            if (KVRateUs* r = rateRef.get())
                r->buttonClickedIndex(index);
        };
    };
    // These numbers are all that KVRateUs learns about which button was tapped, so they must stay
    // in step with buttonClickedIndex.
    bind(like, 0);
    bind(later, 1);
    bind(never, 2);

    rate.gm = panel;
    rate.backGround = backdrop;
    rate.button_Like = like;
    rate.button_MaybeLater = later;
    rate.button_DontAskAgain = never;
    panel.setActive(false);
    return rate;
}

} // namespace sk
