/*
 * Builds the results under the end screen's node as a tree of anchored rects hanging from one
 * holder of zero size. The holder carries an EndScreenResults component, and as each group is made
 * its node or text is stored there, so the component reaches the pieces without searching by name.
 * The star picture is computed pixel by pixel rather than loaded.
 */
#include "prefabs/EndScreenPrefab.h"

#include "engine/core/SceneNode.h"
#include "engine/core/World.h"
#include "engine/ui/Sprite.h"
#include "engine/ui/UIImage.h"
#include "engine/ui/UIRect.h"
#include "engine/ui/UIText.h"
#include "presentation/EndScreenResults.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <memory>
#include <string>

namespace sk {

namespace {

UIRect& rectAt(World& world, const char* name, SceneNode& parent, Vec2 offset, Vec2 size) {
    SceneNode& n = world.createNode(name, &parent);
    auto& rect = n.addComponent<UIRect>();
    rect.size = size;
    rect.setAnchoredPosition(offset);
    return rect;
}

UIText& line(World& world, const char* name, SceneNode& parent, Vec2 offset, const char* text) {
    UIRect& rect = rectAt(world, name, parent, offset, Vec2(360, 70));
    auto& t = rect.node().addComponent<UIText>();
    t.text = text;
    t.fontSize = 52;
    t.color = Rgba(1, 1, 1, 1);
    return t;
}

// A five-pointed star, gold with a darker rim.
SpritePtr starSprite() {
    constexpr int size = 128;
    auto sprite = std::make_shared<Sprite>(size, size, "endStar");
    const float c = size * 0.5f;
    for (int y = 0; y < size; ++y)
        for (int x = 0; x < size; ++x) {
            // Measured from the pixel's centre. The size is even, so no pixel lies exactly on the
            // middle and the angle below is always defined.
            const float dx = float(x) + 0.5f - c, dy = float(y) + 0.5f - c;
            const float r = std::hypot(dx, dy) / c;
            // The outline between a point (outer radius) and the valley next to it (inner radius) is
            // a straight edge: its radius at angle phi from the point, in polar form.
            constexpr float outer = 0.95f, inner = 0.42f, half = 3.14159f / 5;
            const float turn = std::atan2(dx, dy) + 3.14159f;
            // Folds the full turn into one tenth of the star: 0 at a point, 36 degrees at a
            // valley. One point faces larger y.
            const float phi = std::abs(std::fmod(turn, 2 * half) - half);
            // At phi 0 this gives 0.95, the point; at 36 degrees it gives 0.42, the valley.
            const float edge =
                outer * inner * std::sin(half) / (outer * std::sin(phi) + inner * std::sin(half - phi));
            // In pixels along the radius, negative inside the star; the last 7 before the edge
            // take the rim colour.
            const float d = (r - edge) * c;
            Rgba col = d > -7 ? Rgba(0.90f, 0.52f, 0.05f, 1) : Rgba(1, 0.86f, 0.2f, 1);
            // Fades over one pixel across the edge: opaque at -0.5, clear at 0.5.
            col.a = std::clamp(0.5f - d, 0.0f, 1.0f);
            sprite->setPixel(x, y, col);
        }
    return sprite;
}

} // namespace

void buildEndResults(SceneNode& endUI) {
    World& world = endUI.world();
    UIRect& holder = rectAt(world, EndScreenResults::nodeName, endUI, Vec2(0), Vec2(0));
    auto& results = holder.node().addComponent<EndScreenResults>();

    // Confetti first, so it falls behind the plate and the stars.
    SceneNode& confetti = rectAt(world, "Confetti", holder.node(), Vec2(0), Vec2(0)).node();
    const std::array<Rgba, 5> colors{Rgba(1, 0.85f, 0.2f, 1), Rgba(0.98f, 0.42f, 0.38f, 1),
                                     Rgba(0.36f, 0.74f, 0.96f, 1), Rgba(1, 1, 1, 1),
                                     Rgba(0.62f, 0.45f, 0.95f, 1)};
    for (int i = 0; i < 36; ++i) {
        // All pieces start at one spot 2000 up. Every third is square, the others 34 tall.
        UIRect& piece = rectAt(world, "Piece", confetti, Vec2(0, 2000), Vec2(22, i % 3 ? 34 : 22));
        piece.node().addComponent<UIImage>().color = colors[size_t(i) % colors.size()];
    }
    results.confetti = confetti;

    // The four lines on a plate between "Complete!" and the next button.
    UIRect& plate = rectAt(world, "Plate", holder.node(), Vec2(0, -20), Vec2(820, 230));
    auto& plateImage = plate.node().addComponent<UIImage>();
    plateImage.color = Rgba(0.09f, 0.20f, 0.38f, 0.55f);
    plateImage.cornerRadius = 40;
    // Centres 390 by 100 apart leave 30 between the 360 by 70 boxes, both ways.
    results.earnedText = line(world, "TextEarned", plate.node(), Vec2(-195, 50), "Earned $0");
    results.timeText = line(world, "TextTime", plate.node(), Vec2(195, 50), "Time 0:00");
    results.servedText = line(world, "TextServed", plate.node(), Vec2(-195, -50), "Served 0");
    results.lostText = line(world, "TextLost", plate.node(), Vec2(195, -50), "Lost 0");
    results.plate = plate.node();

    // Three stars over the title, the middle one higher and larger.
    SceneNode& stars = rectAt(world, "Stars", holder.node(), Vec2(0, 560), Vec2(0)).node();
    // One sprite is shared by all three images.
    const SpritePtr star = starSprite();
    const std::array<Vec2, 3> at{Vec2(-230, -30), Vec2(0, 20), Vec2(230, -30)};
    // Paired with the offsets by index, so both arrays must keep the same length.
    const std::array<float, 3> size{170, 220, 170};
    for (size_t i = 0; i < at.size(); ++i)
        rectAt(world, "Star", stars, at[i], Vec2(size[i])).node().addComponent<UIImage>().sprite = star;
    results.stars = stars;
}

} // namespace sk
