#include "prefabs/GuidePrefab.h"

#include "engine/core/SceneNode.h"
#include "engine/core/World.h"
#include "engine/ui/Sprite.h"
#include "engine/ui/UIImage.h"
#include "engine/ui/UIRect.h"
#include "flow/FirstTimeGuide.h"
#include "prefabs/HudPrefab.h"
#include "prefabs/ScreenLabelPlacement.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

namespace sk {

namespace {

float segmentDistance(Vec2 p, Vec2 a, Vec2 b) {
    const Vec2 ab = b - a;
    const float t = std::clamp(glm::dot(p - a, ab) / glm::dot(ab, ab), 0.0f, 1.0f);
    return glm::length(p - (a + ab * t));
}

// A gloved hand pointing at its target from `side`, its fingertip at the middle of the edge facing
// the target: white with a dark rim, so it reads on the light floor and on the coloured stalls alike.
// Drawn pointing down; the other sides turn the picture.
SpritePtr handSprite(FirstTimeGuide::Side side) {
    using Side = FirstTimeGuide::Side;
    constexpr int w = 120, h = 160;
    const bool sideways = side == Side::Right || side == Side::Left;
    const int outW = sideways ? h : w, outH = sideways ? w : h;
    auto sprite = std::make_shared<Sprite>(outW, outH, "guideHand");
    const Rgba glove(1, 1, 1, 1), rim(0.16f, 0.18f, 0.30f, 1);
    for (int y = 0; y < outH; ++y)
        for (int x = 0; x < outW; ++x) {
            const float fx = float(x) + 0.5f, fy = float(y) + 0.5f;
            // The point of the downward picture this texel shows (its fingertip at y = 0).
            const Vec2 p = side == Side::Above   ? Vec2(fx, fy)
                           : side == Side::Below ? Vec2(fx, float(h) - fy)
                           : side == Side::Right ? Vec2(fy, fx)
                                                 : Vec2(fy, float(h) - fx);
            // Signed distance to the outline: the finger, three folded fingers, the thumb, the cuff.
            float d = segmentDistance(p, Vec2(46, 20), Vec2(46, 92)) - 18;
            d = std::min(d, segmentDistance(p, Vec2(66, 86), Vec2(66, 96)) - 14);
            d = std::min(d, segmentDistance(p, Vec2(86, 88), Vec2(86, 98)) - 13);
            d = std::min(d, segmentDistance(p, Vec2(100, 96), Vec2(100, 104)) - 11);
            d = std::min(d, segmentDistance(p, Vec2(26, 100), Vec2(18, 120)) - 11);
            d = std::min(d, segmentDistance(p, Vec2(44, 118), Vec2(92, 118)) - 24);
            // The sleeve's cuff over the wrist.
            const float cuff = segmentDistance(p, Vec2(46, 146), Vec2(90, 146)) - 11;
            const float edge = std::min(d, cuff);
            Rgba c = cuff < d ? Rgba(0.36f, 0.74f, 0.96f, 1) : glove;
            if (edge > -5)
                c = rim;
            c.a = std::clamp(0.5f - edge, 0.0f, 1.0f);
            sprite->setPixel(x, y, c);
        }
    return sprite;
}

// A soft ring where the fingertip lands.
SpritePtr touchRingSprite() {
    constexpr int size = 96;
    auto sprite = std::make_shared<Sprite>(size, size, "guideRing");
    const float r = size * 0.5f;
    for (int y = 0; y < size; ++y)
        for (int x = 0; x < size; ++x) {
            const float d = std::hypot(float(x) + 0.5f - r, float(y) + 0.5f - r);
            const float band = 1 - std::clamp(std::abs(d - r * 0.78f) / (r * 0.16f), 0.0f, 1.0f);
            sprite->setPixel(x, y, Rgba(1, 0.92f, 0.3f, 0.9f * band));
        }
    return sprite;
}

UIRect& piece(World& world, const char* name, SceneNode& parent, Vec2 pivot, Vec2 size) {
    SceneNode& n = world.createNode(name, &parent);
    auto& rect = n.addComponent<UIRect>();
    rect.pivot = pivot;
    rect.size = size;
    rect.setAnchoredPosition(Vec2(0));
    return rect;
}

} // namespace

void addFirstTimeGuide(SceneNode& root, SceneNode& hud, const ScreenLabelPlacement* labels) {
    World& world = root.world();
    auto& guide = root.addComponent<FirstTimeGuide>();
    SceneNode* gameUI = hud.find(HudPrefab::gameName);
    if (!gameUI)
        return;
    // On the game screen, over everything on it; images let touches through, so every tap still
    // reaches what lies under the hand.
    UIRect& hand = piece(world, "GuideHand", *gameUI, Vec2(0.5f), Vec2(0));
    UIRect& ring = piece(world, "Ring", hand.node(), Vec2(0.5f), Vec2(130, 130));
    ring.node().addComponent<UIImage>().sprite = touchRingSprite();
    UIRect& finger = piece(world, "Finger", hand.node(), Vec2(0.5f, 1), guide.fingerSize);
    for (int side = 0; side < FirstTimeGuide::sideCount; ++side)
        guide.fingerSprites[size_t(side)] = handSprite(FirstTimeGuide::Side(side));
    finger.node().addComponent<UIImage>().sprite = guide.fingerSprites[0];
    hand.node().setActive(false);
    guide.hand = hand.node();
    guide.finger = finger.node();
    guide.ring = ring.node();
    guide.hint = gameUI->find("BottomBar/TextHint");
    // The hand keeps off the labels and bubbles on screen (the placement pass's, one frame old) and the
    // HUD's bars. The pass is the world's, so it lasts as long as the guide.
    World* w = &world;
    guide.keepClearOf = [w, labels](std::vector<ScreenRect>& out) {
        const Vec2 screen = w->viewportSize();
        out.push_back(HudPrefab::topBarOnScreen(screen, w->safeAreaInsets()));
        out.push_back(HudPrefab::bottomBarOnScreen(screen, w->safeAreaInsets()));
        if (labels)
            for (const ScreenLabelPlacement::Placed& p : labels->placed())
                out.push_back(p.rect);
    };
}

} // namespace sk
