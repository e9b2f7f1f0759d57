// The customer's speech bubble on the HUD: placing it over the customer, its content, the end smiley.
#include "customers/PersonPC.h"
#include "customers/PersonTypePC.h"

#include "customers/CustomerLevel.h"
#include "engine/core/SceneNode.h"
#include "engine/core/World.h"
#include "engine/scene/Camera.h"
#include "engine/tween/TweenManager.h"
#include "engine/tween/Tweens.h"
#include "engine/ui/UIImage.h"
#include "engine/ui/UIText.h"
#include "presentation/PanelGame.h"

#include <algorithm>
#include <string>

namespace sk {

namespace {

// A path the bubble lacks is skipped silently, so a template may leave out groups such as Ads or
// Extra without the callers having to check.
void setActive(SceneNode& root, const char* path, bool on) {
    if (SceneNode* n = root.find(path))
        n->setActive(on);
}

void setText(SceneNode& root, const char* path, const std::string& text) {
    if (SceneNode* n = root.find(path))
        if (auto* t = n->getComponent<UIText>())
            t->text = text;
}

// Null covers both a missing node and a node without an image, so callers need one test before
// they write a sprite or colour.
UIImage* imageAt(SceneNode& root, const char* path) {
    SceneNode* n = root.find(path);
    return n ? n->getComponent<UIImage>() : nullptr;
}

// A kept bubble's node and subtree set back to the template's: activity, placement, and what play
// changes in images and texts, pairwise by child index.
void restoreBubble(SceneNode& copy, const SceneNode& original) {
    copy.setActive(original.activeSelf());
    copy.setLocalPosition(original.localPosition());
    copy.setLocalRotation(original.localRotation());
    // An animated closeBubble leaves the root shrunk to 0.1, so scale has to come back along with
    // placement.
    copy.setLocalScale(original.localScale());
    if (auto* image = copy.getComponent<UIImage>())
        if (const auto* t = original.getComponent<UIImage>()) {
            // Colour and sprite are what showBubble and showBubbleEnd overwrite: the tint of
            // Extra, the stall picture, the face and its backdrop. Without this, one visit's look
            // would show in the next.
            image->color = t->color;
            image->sprite = t->sprite;
        }
    if (auto* text = copy.getComponent<UIText>())
        if (const auto* t = original.getComponent<UIText>()) {
            text->text = t->text;
            text->color = t->color;
        }
    // The smaller count bounds the walk, so both child lookups stay in range; children beyond it
    // keep their state.
    const size_t n = std::min(copy.childCount(), original.childCount());
    for (size_t i = 0; i < n; ++i)
        restoreBubble(*copy.child(i), *original.child(i));
}

} // namespace

// Gives firstSetting a bubble without instantiating one. On false nothing has been changed, and
// firstSetting makes a new bubble from the same template instead.
bool PersonPC::reuseBubble(const SceneNode& sample, SceneNode* parent) {
    SceneNode* kept = bubble.get();
    // A bubble under another parent, or a call with no parent at all, is refused. Past this check
    // the parent has at least this one child, so childCount() - 1 below cannot wrap.
    if (!kept || kept->isDestroyed() || kept->parent() != parent || !parent)
        return false;
    // Last under the HUD's bubbles, as a new copy would be (drawn over the older ones).
    kept->setSiblingIndex(parent->childCount() - 1);
    restoreBubble(*kept, sample);
    kept->setName(sample.name());
    kept->setTag(sample.tag());
    // Must follow restoreBubble, which gives the root the template's own active state. The bubble
    // stays hidden until showBubble has filled it.
    kept->setActive(false);
    return true;
}

// Keeps only x and y of the projected point. Without a main camera it returns false and leaves
// `out` untouched.
bool PersonPC::toScreen(Vec3 worldPoint, Vec2& out) const {
    Camera* camera = world().mainCamera();
    if (!camera)
        return false;
    const Vec3 s = camera->worldToScreenPoint(worldPoint);
    out = Vec2(s.x, s.y);
    return true;
}

// Runs from update on each frame while isBubble is set, and returns early when nothing the
// position depends on has changed.
void PersonPC::placeBubble() {
    SceneNode* b = bubble.get();
    SceneNode* anchor = bubblePoint.get();
    Camera* camera = world().mainCamera();
    if (!b || !anchor || !camera)
        return;
    BubbleView& last = bubbleView_;
    SceneNode* parent = b->parent();
    const Vec2 viewport = world().viewportSize();
    // The bubble's own local position is compared too, so a move made elsewhere, such as the one
    // in showBubble, leads to a fresh placement. The Refs are compared as well because a stamp
    // means something only for the node it was taken from.
    if (last.camera == camera && last.bubble == b && last.parent == parent &&
        last.cameraStamp == camera->node().transformStamp() && last.anchorStamp == anchor->transformStamp() &&
        (!parent || last.parentStamp == parent->transformStamp()) &&
        sameBits(last.local, b->localPosition()) && sameBits(last.fieldOfView, camera->fieldOfView) &&
        sameBits(last.lensShift, camera->lensShift) && sameBits(last.viewport, viewport) &&
        sameBits(last.fark, bubblefark))
        return;
    const Vec3 s = camera->worldToScreenPoint(anchor->position());
    // Undoes the offset showBubble stored: with an anchor at (510, 300) on screen and bubblefark
    // (20, 10), the bubble goes to (490, 290).
    b->setPosition(Vec3(s.x - bubblefark.x, s.y - bubblefark.y, 0));
    // Placing read the camera, the anchor and the bubble's parent: all three are up to date now.
    last = BubbleView{Ref<Camera>(camera),
                      Ref<SceneNode>(b),
                      Ref<SceneNode>(parent),
                      camera->node().transformStamp(),
                      anchor->transformStamp(),
                      parent ? parent->transformStamp() : 0,
                      camera->fieldOfView,
                      camera->lensShift,
                      viewport,
                      bubblefark,
                      b->localPosition()};
}

void PersonPC::showBubble() {
    SceneNode* b = bubble.get();
    if (!b)
        return;
    const CustomerLevel* lv = level.get();
    const float size = lv ? lv->bubbleScale() : 1.0f;

    Vec2 p(0);
    // If there is no anchor or camera, the bubble is still filled and shown, but its position and
    // bubblefark stay as they were.
    const bool projected = bubblePoint && toScreen(bubblePoint->position(), p);
    // Scale comes before the control point is read, since scaling the bubble moves a child that
    // sits off its origin.
    b->setLocalScale(Vec3(size));
    setActive(*b, "Smile", false);
    if (projected) {
        // Lay the bubble's control point onto the anchor, then keep that offset every frame.
        SceneNode* control = b->find("ControlPoint");
        // Without a ControlPoint the bubble's own origin is laid on the anchor, and the offset
        // comes out as zero.
        const Vec3 c = control ? control->position() : b->position();
        const Vec3 at = b->position();
        // Shifts the bubble by the gap between anchor and control point. With the anchor at (500,
        // 300), control at (420, 260) and bubble at (400, 250), the shift is (80, 40), the bubble
        // lands on (480, 290) and bubblefark becomes (20, 10).
        b->setPosition(Vec3(at.x + (p.x - c.x), at.y + (p.y - c.y), at.z));
        const Vec3 moved = b->position();
        bubblefark = Vec2(p.x - moved.x, p.y - moved.y);
    }

    const PersonProperties& pp = personProperties;
    // Only the text is set here; whether Gold is visible comes from the template's state, which
    // reuseBubble restores after showBubbleEnd has hidden it.
    setText(*b, "Gold/Text", std::to_string(pp.money));
    setActive(*b, "Ads", false);
    setActive(*b, "Extra", false);

    const auto kind = pp.enumGenericPersonProperties;
    if (kind == EnumGenericPersonProperties::Ads) {
        setActive(*b, "Ads", true);
    } else if (kind != EnumGenericPersonProperties::Normal) {
        setActive(*b, "Extra", true);
        // All four groups go off first, so each case below switches on just what it needs.
        for (const char* group : {"Extra/Left", "Extra/Right", "Extra/Number", "Extra/ToiletType"})
            setActive(*b, group, false);
        // Any direction other than Left or Right gives null, and both direction cases then leave
        // the Extra panel empty.
        const char* arrow = pp.direction == EnumDirection::Left    ? "Extra/Left"
                            : pp.direction == EnumDirection::Right ? "Extra/Right"
                                                                   : nullptr;
        switch (kind) {
        case EnumGenericPersonProperties::Number:
            setActive(*b, "Extra/Number", true);
            setText(*b, "Extra/Number/TextNumber", std::to_string(pp.toiletNumber));
            break;
        case EnumGenericPersonProperties::ToiletType: {
            setActive(*b, "Extra/ToiletType", true);
            const PanelGame* panel = panelGame();
            // As an unsigned index, a negative value would turn huge, so one comparison with the
            // size rejects both ends of the range.
            const auto type = size_t(pp.toiletType);
            if (panel && type < panel->toiletTypeSprites.size())
                if (UIImage* picture = imageAt(*b, "Extra/ToiletType"))
                    picture->sprite = panel->toiletTypeSprites[type];
            // Checked apart from the sprites, so a type with a picture but no colour still gets
            // its picture.
            if (panel && type < panel->toiletTypeColors.size())
                if (UIImage* extra = imageAt(*b, "Extra")) {
                    const Rgba c = panel->toiletTypeColors[type];
                    // The alpha is fixed at 0.8 whatever the panel's colour carries.
                    extra->color = Rgba(c.r, c.g, c.b, 0.8f);
                }
            break;
        }
        case EnumGenericPersonProperties::Direction:
        case EnumGenericPersonProperties::DirectionNumber:
            if (arrow) {
                setActive(*b, arrow, true);
                const char* number =
                    pp.direction == EnumDirection::Left ? "Extra/Left/TextNumber" : "Extra/Right/TextNumber";
                if (kind == EnumGenericPersonProperties::Direction) {
                    setActive(*b, number, false);
                } else {
                    // DirectionNumber with Left and stall number 3 shows the left arrow with "3";
                    // Direction shows the same arrow with its number hidden.
                    setActive(*b, number, true);
                    setText(*b, number, std::to_string(pp.toiletNumber));
                }
            }
            break;
        default:
            break; // Blank, ToiletTypeNumber: the empty panel
        }
    }
    b->setActive(true);
    // From here update keeps the bubble on its anchor. closeBubble does not clear this flag, so a
    // hidden bubble goes on following and is already in place if showBubbleEnd shows it again.
    isBubble = true;
}

// Replaces the request with a smiley as the customer leaves: walkStartPoint passes false when
// patience runs out and true when the level ends. The look reacts even if there is no bubble.
void PersonPC::showBubbleEnd(bool isPositive) {
    // The look answers the moment too: a hop for a happy end, a slump for an unhappy one.
    if (PersonTypePC* look = currentPersonTypePC.get())
        look->react(isPositive);
    SceneNode* b = bubble.get();
    if (!b)
        return;
    // A shrink still running from closeBubble would otherwise scale this bubble away and hide it.
    world().tweens().killTarget(*b);

    // Stays null without a panel or with an empty face list; the Smile group then appears with the
    // images it already has.
    SpritePtr picture;
    if (const PanelGame* panel = panelGame()) {
        const auto& faces = isPositive ? panel->smilePositiveSprites : panel->smileNegativeSprites;
        if (!faces.empty())
            picture = faces[world().random().index(faces.size())];
    }
    const CustomerLevel* lv = level.get();
    // A shrink stopped partway leaves the bubble at some smaller scale, so the full size is set
    // again.
    b->setLocalScale(Vec3(lv ? lv->bubbleScale() : 1.0f));
    setActive(*b, "Gold", false);
    setActive(*b, "Ads", false);
    setActive(*b, "Extra", false);
    setActive(*b, "Smile", true);
    if (picture) {
        if (UIImage* face = imageAt(*b, "Smile/Smile"))
            face->sprite = picture;
        // The backdrop takes its colour from one pixel of the chosen face, so the colour at (128,
        // 128) in each smiley sprite decides how its backdrop looks.
        if (UIImage* backdrop = imageAt(*b, "Smile/Dream"))
            backdrop->color = picture->pixel(128, 128);
    }
    b->setActive(true);
}

// Hides the bubble at once, or shrinks it to a tenth over 0.9 seconds and then hides it. The small
// scale remains afterwards, which is why both show methods set the scale themselves.
void PersonPC::closeBubble(bool isAnimation_) {
    SceneNode* b = bubble.get();
    if (!b)
        return;
    if (!isAnimation_) {
        b->setActive(false);
        return;
    }
    // The callback holds a Ref instead of the raw pointer and looks the node up again when the
    // shrink ends.
    const Ref<SceneNode> ref(b);
    // The tween belongs to the bubble's node: if the bubble goes first, nothing calls back.
    Tweens::scale(*b, Vec3(0.1f), 0.9f)->onComplete([ref] {
        if (SceneNode* n = ref.get())
            n->setActive(false);
    });
}

} // namespace sk
