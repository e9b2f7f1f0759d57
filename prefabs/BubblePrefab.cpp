/*
 * Paints the speech bubble's pictures in code and assembles its node tree as a prefab. The shape
 * functions return a distance in texels, negative inside; cover() turns that into opacity and
 * over() stacks the coloured layers. paint() wraps the result in a sprite that is filled later, on
 * first use. The prefab, the shared pictures and the colour and face tables are function-local
 * statics, so each is made on the first call and then reused.
 */
#include "prefabs/BubblePrefab.h"

#include "common/EnumToiletType.h"
#include "engine/core/World.h"
#include "engine/ui/UIImage.h"
#include "engine/ui/UIRect.h"
#include "engine/ui/UIText.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <memory>
#include <string>

namespace sk {

namespace {

constexpr float pi = 3.14159265f;

// ---- Drawing helpers -------------------------------------------------------------------------------

// A picture filled from a function of the texel centre (origin bottom left) when first used.
SpritePtr paint(int size, const std::string& name, std::function<Rgba(Vec2)> texel) {
    // The painting runs after the caller has returned, so a texel function must capture what it
    // needs by value, never by reference.
    return std::make_shared<Sprite>(size, size, name, [size, texel = std::move(texel)](Sprite& sprite) {
        for (int y = 0; y < size; ++y)
            for (int x = 0; x < size; ++x)
                sprite.setPixel(x, y, texel(Vec2(float(x) + 0.5f, float(y) + 0.5f)));
    });
}

// Coverage of an edge at signed distance d (negative inside), about one texel soft.
float cover(float d) {
    // At d = 0 the result is 0.5, at -0.5 it is 1 and at 0.5 it is 0. A huge d, such as the 1e9
    // used for "no shape", paints nothing.
    return std::clamp(0.5f - d, 0.0f, 1.0f);
}

// `above` laid over `below` with the given coverage.
Rgba over(Rgba below, Rgba above, float amount) {
    const float a = above.a * amount;
    // Colours are kept unmultiplied by alpha, so the mix is divided by the resulting alpha. White
    // at amount 0.5 over nothing stays pure white with alpha 0.5, and soft edges get no dark
    // fringe.
    const float outA = a + below.a * (1 - a);
    // Both layers are clear here, and the division below would be by zero.
    if (outA <= 0)
        return Rgba(0);
    const Vec3 rgb = (Vec3(above) * a + Vec3(below) * below.a * (1 - a)) / outA;
    return Rgba(rgb, outA);
}

float circle(Vec2 p, Vec2 c, float r) {
    return glm::length(p - c) - r;
}

float segment(Vec2 p, Vec2 a, Vec2 b, float halfWidth) {
    const Vec2 ab = b - a;
    // The nearest point on the line, held between the two ends, which gives the stroke round caps.
    // The ends must differ, since their squared distance is the divisor.
    const float t = std::clamp(glm::dot(p - a, ab) / glm::dot(ab, ab), 0.0f, 1.0f);
    return glm::length(p - (a + ab * t)) - halfWidth;
}

// A ring of radius r and half width w, kept only where keep(p) holds.
float arc(Vec2 p, Vec2 c, float r, float w, bool keep) {
    // The cut made by keep is a hard one: only the ring's inner and outer edges are soft.
    return keep ? std::abs(glm::length(p - c) - r) - w : 1e9f;
}

// Regular polygon with circumradius r and a vertex pointing up.
float polygon(Vec2 p, int sides, float r) {
    float worst = -1e9f;
    // The distance from the centre to the middle of a side. For a triangle with r = 50 it is 25.
    const float apothem = r * std::cos(pi / float(sides));
    for (int i = 0; i < sides; ++i) {
        // The direction a side faces, starting half a step past straight up so that a corner lands
        // there. Three sides face 150, 270 and 30 degrees, leaving a corner at 90.
        const float a = pi / 2 + pi / float(sides) + 2 * pi * float(i) / float(sides);
        worst = std::max(worst, glm::dot(p, Vec2(std::cos(a), std::sin(a))) - apothem);
    }
    // The largest distance over all sides. Growing the shape by a margin therefore keeps its
    // corners sharp, unlike box(), whose margin is rounded.
    return worst;
}

// Five-pointed star of outer radius r (a distance estimate, good enough for a soft edge).
float star(Vec2 p, float r) {
    const float sector = 2 * pi / 5;
    const float angle = std::atan2(p.y, p.x) - pi / 2;
    // Folds every direction into one sector centred on 0. The second fmod is needed because the
    // first keeps the sign of a negative angle.
    const float a = std::fmod(std::fmod(angle, sector) + sector, sector) - sector / 2;
    const float t = std::abs(a) / (sector / 2);
    // The outline's radius runs from r at a tip (t = 0) to 0.45 r in a notch (t = 1): from 50 to
    // 22.5 for r = 50.
    const float edge = r + (r * 0.45f - r) * t;
    // The gap measured along the radius is longer than the true distance to a slanted edge, so it
    // is scaled down.
    return (glm::length(p) - edge) * 0.8f;
}

float box(Vec2 p, Vec2 half) {
    const Vec2 d = glm::abs(p) - half;
    // The first term counts outside the box, the second inside. With half = (36, 36), the point
    // (40, 0) gives 4 and the centre gives -36.
    return glm::length(glm::max(d, Vec2(0))) + std::min(std::max(d.x, d.y), 0.0f);
}

// ---- Stall-type pictures: each type its own colour and its own shape ------------------------------

const Rgba outlineDark(0.12f, 0.14f, 0.2f, 1);

// Distance to the outline of one stall type's shape, with p measured from the picture's centre.
// The sizes stay well below the 64 texels to the edge because typeSprite() adds 12 texels of rim
// around them. Type 6 and any value not listed get the plus.
float typeShape(int type, Vec2 p) {
    switch (type) {
    case 0:
        return circle(p, Vec2(0), 40);
    case 1:
        return box(p, Vec2(36));
    case 2:
        return polygon(p - Vec2(0, -8), 3, 50);
    case 3:
        return polygon(p, 4, 46);
    case 4:
        return star(p, 50);
    case 5:
        return polygon(p, 6, 44);
    default:
        return std::min(box(p, Vec2(42, 14)), box(p, Vec2(14, 42))); // a plus
    }
}

SpritePtr typeSprite(int type, Rgba color) {
    return paint(128, "toiletType" + std::to_string(type), [type, color](Vec2 t) {
        // For the circle of type 0, a texel 50 from the centre has d = 10 and falls in the dark
        // rim; one at 45 has d = 5 and is white; one below 40 takes the type's colour.
        const float d = typeShape(type, t - Vec2(64));
        Rgba c(0);
        c = over(c, outlineDark, cover(d - 12)); // dark rim, so the white edge shows on light panels
        c = over(c, Rgba(1), cover(d - 8));      // white edge, so the fill shows on a tinted panel
        c = over(c, color, cover(d));
        return c;
    });
}

// ---- Smileys ---------------------------------------------------------------------------------------

// The face sits inside radius 58 of a 160-texel picture; the halo from 58 to 78 is the colour the bubble's
// backdrop takes, and texel (128, 128), 68.6 texels from the centre, lies in it.
enum class Face { Smile, Grin, Happy, Frown, Angry, Sad };

SpritePtr smileySprite(const std::string& name, Face face, Rgba skin, Rgba halo) {
    return paint(160, name, [face, skin, halo](Vec2 t) {
        const Vec2 c(80, 80);
        const float r = glm::length(t - c);
        Rgba out(0);
        // Widest disc first, each later one covering the middle of the last: halo to 78, dark
        // outline to 59, skin to 56. What remains is a dark ring 3 texels wide with the halo bare
        // outside it, so no feature of the face may reach past the outline.
        out = over(out, halo, cover(r - 78));
        out = over(out, outlineDark, cover(r - 59));
        out = over(out, skin, cover(r - 56));
        const Rgba ink(0.2f, 0.12f, 0.08f, 1);
        // Eyes.
        float eyes = 1e9f;
        if (face == Face::Happy)
            eyes = std::min(arc(t, Vec2(60, 92), 9, 3, t.y > 92), arc(t, Vec2(100, 92), 9, 3, t.y > 92));
        else
            eyes = std::min(circle(t, Vec2(60, 95), 7), circle(t, Vec2(100, 95), 7));
        out = over(out, ink, cover(eyes));
        // Brows and mouth.
        float mouth = 1e9f;
        switch (face) {
        case Face::Smile:
        case Face::Happy:
            // The low part of a ring centred above the mouth, its lowest point at y = 86 - 30 =
            // 56, so the corners turn up.
            mouth = arc(t, Vec2(80, 86), 30, 3.5f, t.y < 78);
            break;
        case Face::Grin:
            // Taking the larger distance keeps what lies in both shapes: the half of the disc
            // below y = 74.
            mouth = std::max(circle(t, Vec2(80, 74), 28), t.y - 74);
            break;
        case Face::Frown:
            // The top of a ring centred below the mouth, peaking at y = 38 + 26 = 64, so the
            // corners turn down.
            mouth = arc(t, Vec2(80, 38), 26, 3.5f, t.y > 50);
            break;
        case Face::Angry:
            // The frown again, joined by min with two brows that slope down towards the nose, from
            // y = 114 to 106.
            mouth = std::min({arc(t, Vec2(80, 38), 26, 3.5f, t.y > 50),
                              segment(t, Vec2(50, 114), Vec2(70, 106), 3),
                              segment(t, Vec2(110, 114), Vec2(90, 106), 3)});
            break;
        case Face::Sad:
            mouth = segment(t, Vec2(62, 54), Vec2(98, 54), 3.5f);
            break;
        }
        out = over(out, ink, cover(mouth));
        if (face == Face::Sad) // a tear
            out = over(out, Rgba(0.3f, 0.6f, 1.0f, 1), cover(circle(t, Vec2(102, 76), 6)));
        return out;
    });
}

// ---- Other pictures --------------------------------------------------------------------------------

SpritePtr discSprite(const std::string& name, int size, Rgba fill, Rgba rim) {
    return paint(size, name, [size, fill, rim](Vec2 t) {
        const float r = glm::length(t - Vec2(float(size) * 0.5f));
        // One texel short of the edge, leaving room for the soft border. At size 64 the rim
        // reaches 31 and the fill about 24.
        const float outer = float(size) * 0.5f - 1;
        return over(over(Rgba(0), rim, cover(r - outer)), fill, cover(r - outer * 0.78f));
    });
}

SpritePtr arrowSprite(bool left) {
    return paint(128, left ? "arrowLeft" : "arrowRight", [left](Vec2 t) {
        // The shape is defined once, pointing left; for the right arrow the sampled point is
        // mirrored instead.
        Vec2 p = t - Vec2(64);
        if (!left)
            p.x = -p.x;
        // Head: a triangle pointing to -x; shaft: a bar to its right.
        const float head = std::max({-p.x - 50, p.x - 4, std::abs(p.y) - (p.x + 50) * 0.9f});
        // The shaft spans x from 0 to 52 and the head from -50 to 4, so they overlap by 4 and join
        // without a seam.
        const float shaft = box(p - Vec2(26, 0), Vec2(26, 14));
        const float d = std::min(head, shaft);
        return over(over(Rgba(0), outlineDark, cover(d - 5)), Rgba(1), cover(d));
    });
}

SpritePtr tailSprite() {
    // A triangle pointing down, the tip on the bottom edge's middle.
    return paint(64, "bubbleTail", [](Vec2 t) {
        // The width grows with height: at y = 20 the tail covers x from 22 to 42, and at the top
        // it fills the picture's whole width.
        const float halfWidth = t.y * 0.5f;
        const float d = std::max(std::abs(t.x - 32) - halfWidth, t.y - 64);
        return over(Rgba(0), Rgba(1), cover(d));
    });
}

SpritePtr videoSprite() {
    return paint(128, "videoSign", [](Vec2 t) {
        const Vec2 p = t - Vec2(64);
        // Taking 8 off the distance grows the box to 64 by 48 from the centre and rounds its
        // corners with radius 8.
        const float body = box(p, Vec2(56, 40)) - 8;
        // A triangle pointing right, with its left edge at x = -16 and its tip at x = 22. The last
        // term trims the two left corners at 26 above and below the middle.
        const float play = std::max({-p.x - 16, p.x - 22 + std::abs(p.y) * 1.1f, std::abs(p.y) - 26});
        Rgba c = over(Rgba(0), Rgba(0.9f, 0.15f, 0.2f, 1), cover(body));
        return over(c, Rgba(1), cover(play));
    });
}

SpritePtr checkSprite() {
    return paint(128, "videoDone", [](Vec2 t) {
        const float disc = circle(t, Vec2(64), 58);
        // Both strokes end at (56, 44), where their round caps merge into a smooth bend.
        const float mark =
            std::min(segment(t, Vec2(36, 66), Vec2(56, 44), 8), segment(t, Vec2(56, 44), Vec2(94, 88), 8));
        return over(over(Rgba(0), Rgba(0.2f, 0.75f, 0.3f, 1), cover(disc)), Rgba(1), cover(mark));
    });
}

// ---- The template ----------------------------------------------------------------------------------

UIRect& uiNode(SceneNode& parent, const char* name, Vec2 anchor, Vec2 pivot, Vec2 offset, Vec2 size) {
    // The anchor is a fraction of the parent's rectangle, the pivot a fraction of the node's own,
    // and the offset runs from one to the other. The rectangle is returned so that callers can
    // nest children through its node().
    SceneNode& n = parent.world().createNode(name, &parent);
    auto& rect = n.addComponent<UIRect>();
    rect.anchor = anchor;
    rect.pivot = pivot;
    rect.size = size;
    rect.setAnchoredPosition(offset);
    return rect;
}

UIImage& image(UIRect& rect, SpritePtr sprite, Rgba color = Rgba(1), float corner = 0) {
    // The sprite may be null: the cards use that for a plain rounded colour, and two pictures
    // start that way until one is chosen.
    auto& img = rect.node().addComponent<UIImage>();
    img.sprite = std::move(sprite);
    img.color = color;
    img.cornerRadius = corner;
    // Set here and in text() for every part of the bubble, so a new part should be made through
    // these two helpers.
    img.blocksTouches = false;
    return img;
}

UIText& text(UIRect& rect, const std::string& value, float size, Rgba color) {
    auto& t = rect.node().addComponent<UIText>();
    t.text = value;
    t.fontSize = size;
    t.color = color;
    t.blocksTouches = false;
    return t;
}

const Vec2 center(0.5f), bottom(0.5f, 0);
const Rgba panelBlue(0.22f, 0.32f, 0.55f, 0.92f);
const Rgba goldInk(0.36f, 0.24f, 0.04f, 1);

// One set of pictures for all bubbles. Building another bubble copies only the pointers and paints
// nothing again.
struct Pictures {
    SpritePtr coin = discSprite("bubbleCoin", 64, Rgba(1, 0.84f, 0.2f, 1), Rgba(0.85f, 0.6f, 0.1f, 1));
    SpritePtr tail = tailSprite();
    SpritePtr left = arrowSprite(true);
    SpritePtr right = arrowSprite(false);
    SpritePtr video = videoSprite();
    SpritePtr done = checkSprite();
    // Rim and fill are both white, which makes this a plain disc.
    SpritePtr dream = discSprite("bubbleDream", 128, Rgba(1), Rgba(1));
};

const Pictures& pictures() {
    static const Pictures p;
    return p;
}

void buildBubble(SceneNode& root) {
    const Pictures& pics = pictures();
    auto& rootRect = root.addComponent<UIRect>();
    // With the pivot at the bottom middle, the root's own position is the tip of the tail.
    rootRect.pivot = bottom;
    rootRect.size = Vec2(260, 270);
    rootRect.setAnchoredPosition(Vec2(0));

    // The tail's tip is the control point laid onto the customer. Above it, stacked: the pay on its own
    // white card, then the requirement panel or the video sign; the end smiley takes their place.
    image(uiNode(root, "Tail", bottom, bottom, Vec2(0), Vec2(52, 40)), pics.tail);
    uiNode(root, "ControlPoint", bottom, center, Vec2(0), Vec2(4, 4));
    // With ControlPoint, the on-screen span that the level's two bubble-size points must cover for the
    // bubble to show at its own size (the level's first point lies to the right of its second).
    uiNode(root, "ControlPoint2", bottom, center, Vec2(-86, 0), Vec2(4, 4));

    // The card spans heights 34 to 122. It starts below the tail's top at 40, so the two overlap
    // and look like one piece, and it ends 8 under the row at 130.
    UIRect& gold = uiNode(root, "Gold", bottom, bottom, Vec2(0, 34), Vec2(236, 88));
    // A corner radius of half the card's height, 44 of 88, gives it fully round ends.
    image(gold, nullptr, Rgba(1), 44);
    image(uiNode(gold.node(), "Coin", Vec2(0, 0.5f), Vec2(0, 0.5f), Vec2(20, 0), Vec2(58, 58)), pics.coin);
    text(uiNode(gold.node(), "Text", center, center, Vec2(26, 0), Vec2(160, 80)), "0", 62, goldInk);

    // Takes the same row as "Extra", 130 to 260, so the two would overlap if both were switched
    // on.
    UIRect& ads = uiNode(root, "Ads", bottom, bottom, Vec2(0, 130), Vec2(170, 130));
    image(ads, nullptr, Rgba(1), 30);
    image(uiNode(ads.node(), "Ads1", center, center, Vec2(0), Vec2(130, 110)), pics.video);
    UIRect& ads2 = uiNode(ads.node(), "Ads2", center, center, Vec2(0), Vec2(110, 110));
    image(ads2, pics.done);
    // The done mark lies over the video sign and starts hidden, as does the whole group. Showing
    // the mark takes both switches.
    ads2.node().setActive(false);
    ads.node().setActive(false);

    UIRect& extraRect = uiNode(root, "Extra", bottom, bottom, Vec2(0, 130), Vec2(236, 130));
    image(extraRect, nullptr, panelBlue, 30);
    SceneNode& extra = extraRect.node();
    const Rgba white(1);
    const Vec2 full(236, 130);
    // "Left", "Right" and "Number" each fill the whole panel and lie on top of one another, so
    // only one should be on at a time. Their number texts start empty, to be filled in for the
    // customer.
    UIRect& left = uiNode(extra, "Left", center, center, Vec2(0), full);
    image(uiNode(left.node(), "Arrow", Vec2(0.3f, 0.5f), center, Vec2(0), Vec2(104, 104)), pics.left);
    text(uiNode(left.node(), "TextNumber", Vec2(0.75f, 0.5f), center, Vec2(0), Vec2(110, 110)), "", 84,
         white);
    UIRect& right = uiNode(extra, "Right", center, center, Vec2(0), full);
    // The mirror image of "Left": the arrow stands at 0.7 of the width and the number at 0.25.
    image(uiNode(right.node(), "Arrow", Vec2(0.7f, 0.5f), center, Vec2(0), Vec2(104, 104)), pics.right);
    text(uiNode(right.node(), "TextNumber", Vec2(0.25f, 0.5f), center, Vec2(0), Vec2(110, 110)), "", 84,
         white);
    UIRect& number = uiNode(extra, "Number", center, center, Vec2(0), full);
    text(uiNode(number.node(), "Hash", Vec2(0.25f, 0.5f), center, Vec2(0), Vec2(60, 80)), "#", 60, white);
    text(uiNode(number.node(), "TextNumber", Vec2(0.58f, 0.5f), center, Vec2(0), Vec2(140, 120)), "", 96,
         white);
    // No picture yet: it depends on the stall type that is asked for.
    image(uiNode(extra, "ToiletType", center, center, Vec2(0), Vec2(116, 116)), nullptr);
    // Switching on "Extra" alone shows a bare blue panel; one of these groups has to be switched
    // on with it. The names must match the nodes made above, because the result of find() is used
    // without a null check.
    for (const char* group : {"Left", "Right", "Number", "ToiletType"})
        extra.find(group)->setActive(false);
    extra.setActive(false);

    // Covers heights 30 to 250, the same space as the pay card and the row above it, so those have
    // to be hidden while the smiley shows.
    UIRect& smile = uiNode(root, "Smile", bottom, bottom, Vec2(0, 30), Vec2(220, 220));
    // Made before the face so that it lies behind it. At 216 against 190 it reaches 13 units past
    // the face's picture on each side.
    image(uiNode(smile.node(), "Dream", center, center, Vec2(0), Vec2(216, 216)), pics.dream);
    image(uiNode(smile.node(), "Smile", center, center, Vec2(0), Vec2(190, 190)), nullptr);
    smile.node().setActive(false);
}

} // namespace

PrefabPtr bubblePrefab() {
    // Every copy comes from this one prefab, so a change in buildBubble() reaches the HUD's
    // template and its copies alike.
    static const PrefabPtr prefab = makePrefab("Bubble", buildBubble);
    return prefab;
}

SceneNode& buildBubbleTemplate(SceneNode& parent) {
    SceneNode& node = parent.world().instantiate(bubblePrefab(), &parent);
    node.setName("sampleBubble");
    // buildBubble() leaves the root switched on, so the hiding is done here, on this one node.
    node.setActive(false);
    return node;
}

const std::vector<Rgba>& bubbleToiletTypeColors() {
    // The order is the stall type's value, so a new colour belongs at its type's index, not simply
    // where it looks best.
    static const std::vector<Rgba> colors{
        Rgba(0.86f, 0.86f, 0.90f, 1), // Toilet0: plain
        Rgba(0.30f, 0.60f, 1.00f, 1), // Toilet1: blue
        Rgba(1.00f, 0.42f, 0.45f, 1), // Toilet2: red
        Rgba(0.35f, 0.80f, 0.40f, 1), // Toilet3: green
        Rgba(1.00f, 0.82f, 0.20f, 1), // Toilet4: yellow
        Rgba(0.70f, 0.45f, 0.95f, 1), // Toilet5: purple
        Rgba(1.00f, 0.58f, 0.18f, 1), // Toilet6: orange
    };
    return colors;
}

const std::vector<SpritePtr>& bubbleToiletTypeSprites() {
    static const std::vector<SpritePtr> sprites = [] {
        std::vector<SpritePtr> out;
        // Reads one colour per type, so the colour table needs at least toiletTypeCount entries; a
        // shorter one would be read past its end.
        for (int i = 0; i < toiletTypeCount; ++i)
            out.push_back(typeSprite(i, bubbleToiletTypeColors()[size_t(i)]));
        return out;
    }();
    return sprites;
}

const std::vector<SpritePtr>& bubbleSmilePositiveSprites() {
    // In each entry the first colour is the skin and the second the halo. The halo is also what
    // the bubble's backdrop takes, so changing it recolours both.
    static const std::vector<SpritePtr> sprites{
        smileySprite("smilePositive0", Face::Smile, Rgba(1, 0.86f, 0.2f, 1), Rgba(0.55f, 0.9f, 0.5f, 1)),
        smileySprite("smilePositive1", Face::Grin, Rgba(1, 0.76f, 0.2f, 1), Rgba(0.55f, 0.8f, 1, 1)),
        smileySprite("smilePositive2", Face::Happy, Rgba(0.7f, 0.92f, 0.45f, 1), Rgba(1, 0.9f, 0.45f, 1)),
    };
    return sprites;
}

const std::vector<SpritePtr>& bubbleSmileNegativeSprites() {
    // The same layout as the positive table. The brows and the tear come with the chosen Face, so
    // an entry picks only the face and its two colours.
    static const std::vector<SpritePtr> sprites{
        smileySprite("smileNegative0", Face::Frown, Rgba(1, 0.62f, 0.25f, 1), Rgba(1, 0.55f, 0.5f, 1)),
        smileySprite("smileNegative1", Face::Angry, Rgba(0.95f, 0.38f, 0.3f, 1), Rgba(0.7f, 0.7f, 0.76f, 1)),
        smileySprite("smileNegative2", Face::Sad, Rgba(0.62f, 0.76f, 0.96f, 1), Rgba(0.76f, 0.6f, 0.92f, 1)),
    };
    return sprites;
}

} // namespace sk
