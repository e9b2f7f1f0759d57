// The speech bubble: the template's children, content by kind, following the anchor, the end smiley.
#include "CustomerFixture.h"

#include "engine/ui/UIEventSystem.h"
#include "engine/ui/UIImage.h"
#include "engine/ui/UIText.h"
#include "prefabs/BubblePrefab.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <string>
#include <vector>

namespace sk {
namespace {

using test::CustomerWorld;
using Kind = EnumGenericPersonProperties;
using Dir = EnumDirection;
using Type = EnumToiletType;

// A path that is not found counts as not shown, so a hidden expectation alone does not prove that
// the child exists; the template test below pins the paths. Only the node's own flag is read, not
// its parents', so the cases below list "Extra" next to its children.
bool shown(const SceneNode& bubble, const char* path) {
    const SceneNode* n = bubble.find(path);
    return n && n->activeSelf();
}
std::string textAt(const SceneNode& bubble, const char* path) {
    const SceneNode* n = bubble.find(path);
    const UIText* t = n ? n->getComponent<UIText>() : nullptr;
    return t ? t->text : "<none>";
}

TEST(BubbleTemplate, HasEveryChildAndTakesNoTouches) {
    CustomerWorld w;
    const SceneNode& sample = *w.panel->sampleBubble;
    // These paths are the contract between the template and the code that fills a bubble: the
    // tests below look the children up by the same strings, so renaming a node means changing
    // both.
    for (const char* path :
         {"ControlPoint", "ControlPoint2", "Gold", "Gold/Text", "Ads", "Ads/Ads1", "Ads/Ads2", "Extra",
          "Extra/Left", "Extra/Right", "Extra/Left/TextNumber", "Extra/Right/TextNumber", "Extra/Number",
          "Extra/Number/TextNumber", "Extra/ToiletType", "Smile", "Smile/Smile", "Smile/Dream"})
        EXPECT_NE(sample.find(path), nullptr) << path;
    EXPECT_NE(sample.find("Gold/Text")->getComponent<UIText>(), nullptr);
    EXPECT_NE(sample.find("Extra")->getComponent<UIImage>(), nullptr);
    EXPECT_NE(sample.find("Extra/ToiletType")->getComponent<UIImage>(), nullptr);
    EXPECT_NE(sample.find("Smile/Dream")->getComponent<UIImage>(), nullptr);
    for (const UIImage* image : sample.getComponentsInChildren<UIImage>(true))
        EXPECT_FALSE(image->blocksTouches) << image->node().name();
    for (const UIText* text : sample.getComponentsInChildren<UIText>(true))
        EXPECT_FALSE(text->blocksTouches) << text->node().name();
}

// The tables are indexed by the numeric value of the toilet type, as TypePictureAndTint does with
// 2 for Toilet2. A table of another length would leave a type without a picture or shift the ones
// after it.
TEST(BubbleTemplate, PictureTables) {
    ASSERT_EQ(bubbleToiletTypeSprites().size(), size_t(toiletTypeCount));
    ASSERT_EQ(bubbleToiletTypeColors().size(), size_t(toiletTypeCount));
    // Each type has its own colour.
    for (size_t i = 0; i < bubbleToiletTypeColors().size(); ++i)
        for (size_t j = i + 1; j < bubbleToiletTypeColors().size(); ++j)
            EXPECT_NE(bubbleToiletTypeColors()[i], bubbleToiletTypeColors()[j]) << i << " " << j;
    for (const auto* faces : {&bubbleSmilePositiveSprites(), &bubbleSmileNegativeSprites()}) {
        ASSERT_FALSE(faces->empty());
        for (const SpritePtr& face : *faces) {
            // Texels count from 0, so reading (128, 128) needs at least 129 pixels in each
            // direction; a 128 by 128 face would be one short.
            EXPECT_GE(face->width(), 129);
            EXPECT_GE(face->height(), 129);
            // The backdrop's colour is a solid one, not a transparent corner.
            EXPECT_EQ(face->pixel(128, 128).a, 1) << face->name();
        }
    }
}

// Each case gives a record, the children that must be on or off, and the texts to expect. Paths
// that matter to neither side are left out, such as "Gold" in the direction cases.
TEST(BubbleContent, ByKind) {
    struct Case {
        const char* name;
        PersonProperties record;
        std::vector<const char*> visible, hidden;
        std::map<std::string, std::string> texts;
    };
    // A plain direction keeps the arrow's number hidden, while DirectionNumber with Left and 3
    // opens the same kind of child and writes "3" in it. Blank and ToiletTypeNumber open "Extra"
    // with none of its four parts.
    const std::vector<Case> cases = {
        {"normal",
         test::makeRecord(Kind::Normal, 57),
         {"Gold"},
         {"Ads", "Extra", "Smile"},
         {{"Gold/Text", "57"}}},
        {"ads",
         test::makeRecord(Kind::Ads, 512),
         {"Gold", "Ads"},
         {"Extra", "Smile"},
         {{"Gold/Text", "512"}}},
        {"number",
         test::makeRecord(Kind::Number, 60, Dir::Blank, 7),
         {"Gold", "Extra", "Extra/Number"},
         {"Ads", "Extra/Left", "Extra/Right", "Extra/ToiletType", "Smile"},
         {{"Extra/Number/TextNumber", "7"}, {"Gold/Text", "60"}}},
        {"right side",
         test::makeRecord(Kind::Direction, 80, Dir::Right),
         {"Extra", "Extra/Right"},
         {"Ads", "Extra/Left", "Extra/Number", "Extra/ToiletType", "Extra/Right/TextNumber"},
         {}},
        {"left 3",
         test::makeRecord(Kind::DirectionNumber, 95, Dir::Left, 3),
         {"Extra", "Extra/Left", "Extra/Left/TextNumber"},
         {"Ads", "Extra/Right", "Extra/Number", "Extra/ToiletType"},
         {{"Extra/Left/TextNumber", "3"}}},
        {"type",
         test::makeRecord(Kind::ToiletType, 90, Dir::Blank, 0, Type::Toilet2),
         {"Extra", "Extra/ToiletType"},
         {"Ads", "Extra/Left", "Extra/Right", "Extra/Number"},
         {}},
        {"blank",
         test::makeRecord(Kind::Blank, 50),
         {"Extra"},
         {"Ads", "Extra/Left", "Extra/Right", "Extra/Number", "Extra/ToiletType"},
         {}},
        {"type-number",
         test::makeRecord(Kind::ToiletTypeNumber, 50),
         {"Extra"},
         {"Ads", "Extra/Left", "Extra/Right", "Extra/Number", "Extra/ToiletType"},
         {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // A new world for each case, so no child switched on by an earlier record can be left
        // over.
        CustomerWorld w;
        PersonPC& p = w.makePerson(c.record);
        // The bubble is made hidden by firstSetting; step 0 with a spot is what fills and shows
        // it.
        p.walkStartPoint(w.spot, 0);
        const SceneNode& b = *p.state().bubble;
        EXPECT_TRUE(b.activeSelf());
        for (const char* path : c.visible)
            EXPECT_TRUE(shown(b, path)) << path;
        for (const char* path : c.hidden)
            EXPECT_FALSE(shown(b, path)) << path;
        for (const auto& [path, text] : c.texts)
            EXPECT_EQ(textAt(b, path.c_str()), text) << path;
    }
}

TEST(BubbleContent, TypePictureAndTint) {
    CustomerWorld w;
    PersonPC& p = w.makePerson(test::makeRecord(Kind::ToiletType, 90, Dir::Blank, 0, Type::Toilet2));
    p.walkStartPoint(w.spot, 0);
    // Toilet2 has the value 2, so the sprite and the colour both come from entry 2 of the panel's
    // lists.
    EXPECT_EQ(p.state().bubble->find("Extra/ToiletType")->getComponent<UIImage>()->sprite,
              w.panel->toiletTypeSprites[2]);
    const Rgba want = w.panel->toiletTypeColors[2];
    // Only red, green and blue come from the table; the alpha is fixed at 0.8 whatever the table's
    // own alpha is.
    EXPECT_EQ(p.state().bubble->find("Extra")->getComponent<UIImage>()->color,
              Rgba(want.r, want.g, want.b, 0.8f));
}

TEST(BubblePlacement, ControlPointOnTheAnchorAndTheOffsetKept) {
    CustomerWorld w;
    PersonPC& p = w.makePerson();
    p.walkStartPoint(w.spot, 0);
    // Drops the depth, since bubble and anchor are compared in screen units only.
    auto screenOf = [&](const SceneNode& n) {
        const Vec3 s = w.camera->worldToScreenPoint(n.position());
        return Vec2(s.x, s.y);
    };
    // At once: the control point lies on the projected anchor.
    const Vec3 c = p.state().bubble->find("ControlPoint")->position();
    const Vec2 anchor = screenOf(*p.state().bubblePoint);
    EXPECT_NEAR(c.x, anchor.x, 0.5f);
    EXPECT_NEAR(c.y, anchor.y, 0.5f);
    // The fixture sets bubbleSize to 1, and the one value is used on all three axes.
    EXPECT_EQ(p.state().bubble->localScale(), Vec3(w.level->state().bubbleSize));
    // As the customer moves and the camera moves, the offset stays. The bubble is placed in the frame
    // update, before that frame's tweens move the customer, so it is checked with the customer still.
    p.stopAnimation();
    for (int i = 0; i < 3; ++i) {
        // Customer and camera move by different amounts, so the anchor really shifts on screen;
        // equal moves would cancel out and prove nothing.
        p.node().setPosition(p.node().position() + Vec3(0.5f, 0, 0.7f));
        w.camera->node().setPosition(w.camera->node().position() + Vec3(0.6f, 0, 0.3f));
        w.world.advance(1.0 / 60);
        const Vec2 a = screenOf(*p.state().bubblePoint);
        const Vec3 at = p.state().bubble->position();
        // bubblefark is the anchor minus the bubble's position. With it constant, the control
        // point stays on the anchor, which the last two checks confirm directly.
        EXPECT_NEAR(a.x - at.x, p.state().bubblefark.x, 0.5f);
        EXPECT_NEAR(a.y - at.y, p.state().bubblefark.y, 0.5f);
        const Vec3 cp = p.state().bubble->find("ControlPoint")->position();
        EXPECT_NEAR(cp.x, a.x, 0.5f);
        EXPECT_NEAR(cp.y, a.y, 0.5f);
    }
}

// Placed again only when what it is placed from changed: each of those alone brings it back over the
// anchor in the next frame.
TEST(BubblePlacement, FollowsEachChangeOfWhatItIsPlacedFrom) {
    struct Change {
        const char* what;
        // A plain function pointer is enough because none of the lambdas captures; they get the
        // world and the customer as arguments.
        void (*make)(CustomerWorld&, PersonPC&);
    };
    // "nothing" is the baseline: the bubble must stay in place when no input changed. The others
    // change one input at a time, so a change the placement does not notice shows up under its own
    // name.
    const Change changes[] = {
        {"nothing", [](CustomerWorld&, PersonPC&) {}},
        {"the customer moves",
         [](CustomerWorld&, PersonPC& p) {
             p.node().setPosition(p.node().position() + Vec3(0.5f, 0, 0.7f));
         }},
        {"the camera moves",
         [](CustomerWorld& w, PersonPC&) {
             w.camera->node().setPosition(w.camera->node().position() + Vec3(0.6f, 0, 0.3f));
         }},
        {"the camera turns",
         [](CustomerWorld& w, PersonPC&) {
             w.camera->node().setEulerAngles(w.camera->node().eulerAngles() + Vec3(2, 1, 0));
         }},
        {"the lens widens", [](CustomerWorld& w, PersonPC&) { w.camera->fieldOfView += 5; }},
        {"the lens shifts", [](CustomerWorld& w, PersonPC&) { w.camera->lensShift += Vec2(0.05f, -0.1f); }},
        {"the screen turns", [](CustomerWorld& w, PersonPC&) { w.world.setViewportSize(Vec2(844, 390)); }},
        {"something else moves the bubble",
         [](CustomerWorld&, PersonPC& p) {
             // Here the anchor stands still and the bubble itself is pushed away, so comparing
             // only the camera and the customer would not notice it.
             SceneNode& b = *p.state().bubble;
             b.setPosition(b.position() + Vec3(40, -25, 0));
         }},
        {"the bubble's parent moves",
         [](CustomerWorld&, PersonPC& p) {
             // Moving the parent leaves the bubble's local position as it was but shifts its world
             // position, which is what the check below reads.
             SceneNode& parent = *p.state().bubble->parent();
             parent.setLocalPosition(parent.localPosition() + Vec3(15, 5, 0));
         }},
    };
    for (const Change& change : changes) {
        CustomerWorld w;
        PersonPC& p = w.makePerson();
        p.walkStartPoint(w.spot, 0);
        p.stopAnimation();
        // Two quiet frames let the first placement settle, so that a new placement in the third
        // can only come from the change under test.
        w.world.advance(1.0 / 60);
        w.world.advance(1.0 / 60);
        change.make(w, p);
        w.world.advance(1.0 / 60);
        const Vec3 s = w.camera->worldToScreenPoint(p.state().bubblePoint->position());
        // The expected place is worked out from the camera and anchor as they are after the
        // change: the projected anchor less the kept offset.
        const Vec3 want(s.x - p.state().bubblefark.x, s.y - p.state().bubblefark.y, 0);
        const Vec3 at = p.state().bubble->position();
        EXPECT_NEAR(at.x, want.x, 1e-3f) << "after " << change.what;
        EXPECT_NEAR(at.y, want.y, 1e-3f) << "after " << change.what;
    }
}

TEST(BubbleEnd, SmileyWithTheBackdropColourOfItsTexel) {
    for (bool positive : {true, false}) {
        SCOPED_TRACE(positive ? "positive" : "negative");
        CustomerWorld w(positive ? 5 : 6);
        // An Ads record opens both "Gold" and "Ads" on the way in, so the check that they are
        // hidden at the end has something to catch.
        PersonPC& p = w.makePerson(test::makeRecord(Kind::Ads, 550));
        p.walkStartPoint(w.spot, 0);
        p.showBubbleEnd(positive);
        const SceneNode& b = *p.state().bubble;
        EXPECT_TRUE(b.activeSelf());
        EXPECT_TRUE(shown(b, "Smile"));
        for (const char* path : {"Gold", "Ads", "Extra"})
            EXPECT_FALSE(shown(b, path)) << path;
        const SpritePtr face = b.find("Smile/Smile")->getComponent<UIImage>()->sprite;
        ASSERT_TRUE(face);
        const auto& faces = positive ? w.panel->smilePositiveSprites : w.panel->smileNegativeSprites;
        // Any face of the right list will do, since which one is picked is left open; the backdrop
        // is then compared with that very face.
        EXPECT_NE(std::find(faces.begin(), faces.end(), face), faces.end());
        EXPECT_EQ(b.find("Smile/Dream")->getComponent<UIImage>()->color, face->pixel(128, 128));
    }
}

TEST(BubbleEnd, BackdropReadsTexel128OfWhateverPictureIsGiven) {
    CustomerWorld w;
    // A probe of the smallest size that has texel 128: blue all over except for that one texel.
    // Reading any other texel would give a blue backdrop.
    auto picture = std::make_shared<Sprite>(129, 129, "probe");
    picture->fill(Rgba(0, 0, 1, 1));
    picture->setPixel(128, 128, Rgba(0.25f, 0.5f, 0.75f, 1));
    // With one picture in the list the pick is certain.
    w.panel->smilePositiveSprites = {picture};
    PersonPC& p = w.makePerson();
    p.showBubbleEnd(true);
    const Rgba backdrop = p.state().bubble->find("Smile/Dream")->getComponent<UIImage>()->color;
    // Compared exactly with what the sprite gives back, and below with the written values, where
    // 0.01 leaves room for rounding in the sprite's storage.
    EXPECT_EQ(backdrop, picture->pixel(128, 128));
    EXPECT_NEAR(backdrop.r, 0.25f, 0.01f);
    EXPECT_NEAR(backdrop.g, 0.5f, 0.01f);
    EXPECT_NEAR(backdrop.b, 0.75f, 0.01f);
    // No pictures at all: the smiley is shown without one rather than failing.
    w.panel->smileNegativeSprites.clear();
    // A second customer, so that the face already set on the first bubble cannot hide a problem
    // with the empty list.
    PersonPC& q = w.makePerson();
    q.showBubbleEnd(false);
    EXPECT_TRUE(shown(*q.state().bubble, "Smile"));
}

TEST(BubbleClose, ShrinksAwayAndComesBackFullSizeWithTheSmiley) {
    CustomerWorld w;
    PersonPC& p = w.makePerson();
    p.walkStartPoint(w.spot, 0);
    p.closeBubble(true);
    // Half a second in, the bubble is smaller but still shown; after a full second it is hidden.
    // Hiding comes last, or the shrinking would not be seen.
    w.world.advance(0.5);
    EXPECT_TRUE(p.state().bubble->activeSelf());
    EXPECT_LT(p.state().bubble->localScale().x, 1);
    w.world.advance(0.5);
    EXPECT_FALSE(p.state().bubble->activeSelf());
    // The closed bubble is left at a tenth of its size, so showing it again has to restore the
    // scale as well as switch it on.
    EXPECT_NEAR(p.state().bubble->localScale().x, 0.1f, 1e-4f);
    p.showBubbleEnd(true);
    EXPECT_TRUE(p.state().bubble->activeSelf());
    EXPECT_EQ(p.state().bubble->localScale(), Vec3(w.level->state().bubbleSize));

    // Without the animation the bubble is gone within the call; no frame is run before the check.
    p.closeBubble(false);
    EXPECT_FALSE(p.state().bubble->activeSelf());
}

TEST(BubbleClose, EndBubbleDuringTheShrinkStaysShown) {
    // The level ending right after a customer reached its stall: the end bubble must not be shrunk away
    // and hidden by the closing that was still under way.
    CustomerWorld w;
    PersonPC& p = w.makePerson();
    p.walkStartPoint(w.spot, 0);
    p.closeBubble(true);
    // 0.3 s falls inside the shrink, which still runs at 0.5 s in the test above. The 1.5 s after
    // it go well past the shrink's end, so a leftover tween or hide call would show.
    w.world.advance(0.3);
    p.showBubbleEnd(true);
    w.world.advance(1.5);
    EXPECT_TRUE(p.state().bubble->activeSelf());
    EXPECT_EQ(p.state().bubble->localScale(), Vec3(w.level->state().bubbleSize));
}

TEST(BubbleLifetime, DestroyPersonRemovesTheBubble) {
    CustomerWorld w;
    PersonPC& p = w.makePerson();
    p.walkStartPoint(w.spot, 0);
    // A weak reference, which reads as empty once the node is gone. The bubble hangs under the
    // panel and not under the customer, so destroying the customer's node does not take it along
    // as a child.
    const Ref<SceneNode> bubble = p.state().bubble;
    p.destroyPerson();
    w.world.destroy(p.node());
    w.world.advance(0.1);
    EXPECT_FALSE(bubble);
}

} // namespace
} // namespace sk
