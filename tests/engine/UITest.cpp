/*
 * Checks canvas scaling, element placement, the routing of touches and the touch control by
 * running frames of a World. Pointer events are given to world.input() and take effect in the next
 * world.frame, so a frame runs before results are read. Most tests share the Hud scene, whose
 * callbacks record clicks and touches, and then add or switch off elements to see who receives a
 * tap. Layout is set in canvas units while pointers and screen rectangles are in pixels, with the
 * canvas scale between them.
 */
#include "engine/core/World.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/TouchControl.h"
#include "engine/ui/UIButton.h"
#include "engine/ui/UIEventSystem.h"
#include "engine/ui/UIImage.h"
#include "engine/ui/UIRect.h"
#include "engine/ui/UIText.h"

#include <gtest/gtest.h>

namespace sk {
namespace {

// A canvas with a full-screen touch control at the back and a button over it.
struct Hud {
    // Declared first because canvas is bound to a node created in it. The callbacks set in the
    // constructor capture this, so a Hud has to stay at one address.
    World world;
    SceneNode& canvas;
    // In order of arrival, 'd' for a press and 'u' for a release, with the position passed to the
    // callback.
    std::vector<std::pair<char, Vec2>> touches;
    int clicks = 0;

    Hud() : canvas(world.createNode("Canvas")) {
        canvas.addComponent<Canvas>();
        // Created before the button, so it lies behind it; among siblings the later one is in
        // front.
        SceneNode& touch = world.createNode("Touch", &canvas);
        touch.addComponent<UIRect>().stretch = true;
        auto& control = touch.addComponent<TouchControl>();
        control.onTouchDown = [this](Vec2 p) { touches.push_back({'d', p}); };
        control.onTouchUp = [this](Vec2 p) { touches.push_back({'u', p}); };
        SceneNode& button = world.createNode("Button", &canvas);
        auto& rect = button.addComponent<UIRect>();
        rect.size = {200, 100};
        // With anchor and pivot both at (0, 0), the anchored position is the rectangle's lowest
        // corner, so the button covers 100 to 300 in x and 100 to 200 in y.
        rect.anchor = {0, 0};
        rect.pivot = {0, 0};
        rect.setAnchoredPosition({100, 100});
        button.addComponent<UIImage>();
        button.addComponent<UIButton>().onClick = [this] { ++clicks; };
        // The caption covers the button, so a tap on the button also lands on this text and shows
        // whether text gets in the way.
        SceneNode& label = world.createNode("Label", &button);
        label.addComponent<UIRect>().size = {200, 100};
        label.addComponent<UIText>().text = "Go";
    }
    // Press and release get a frame each, so the interface sees them in separate updates.
    void tap(Vec2 p) {
        world.input().pointerDown(p);
        world.frame(1.0f / 60);
        world.input().pointerUp(p);
        world.frame(1.0f / 60);
    }
};

TEST(Canvas, ScalesTheReferenceLayoutToTheScreen) {
    struct Case {
        Vec2 screen;
        float match;
        float scale;
    } cases[] = {{{1080, 1920}, 0.5f, 1.0f},
                 {{540, 960}, 0.5f, 0.5f},
                 {{540, 1920}, 0.0f, 0.5f},
                 {{540, 1920}, 1.0f, 1.0f},
                 {{540, 1920}, 0.5f, 0.70710678f}};
    for (const Case& c : cases) {
        World world;
        world.setViewportSize(c.screen);
        auto& canvas = world.createNode("c").addComponent<Canvas>();
        canvas.matchWidthOrHeight = c.match;
        EXPECT_NEAR(canvas.scaleFactor(), c.scale, 1e-5f);
    }
}

TEST(UIRect, PlacesElementsInScreenPixels) {
    Hud hud;
    hud.world.setViewportSize({540, 960}); // half the reference size: scale 0.5
    hud.world.frame(1.0f / 60);
    // At scale 0.5 the button's 100 to 300 by 100 to 200 units become 50 to 150 by 50 to 100
    // pixels.
    const ScreenRect r = hud.canvas.find("Button")->getComponent<UIRect>()->screenRect();
    EXPECT_NEAR(r.min.x, 50, 1e-3);
    EXPECT_NEAR(r.min.y, 50, 1e-3);
    EXPECT_NEAR(r.max.x, 150, 1e-3);
    EXPECT_NEAR(r.max.y, 100, 1e-3);
    // A new element sits on its anchor: the label is centred on the button.
    const ScreenRect l = hud.canvas.find("Button/Label")->getComponent<UIRect>()->screenRect();
    EXPECT_NEAR(l.center().x, 100, 1e-3);
    EXPECT_NEAR(l.center().y, 75, 1e-3);
    // The anchored position stays in canvas units: still 100, although the corner is at pixel 50.
    EXPECT_NEAR(hud.canvas.find("Button")->getComponent<UIRect>()->anchoredPosition().x, 100, 1e-3);
}

TEST(UIEvents, AButtonTakesItsTouchAndTheRestReachesTheTouchControl) {
    Hud hud;
    hud.tap({150, 150}); // on the button (text child included)
    EXPECT_EQ(hud.clicks, 1);
    EXPECT_TRUE(hud.touches.empty());
    hud.tap({800, 1500});
    EXPECT_EQ(hud.clicks, 1);
    // ASSERT, since the lines below index into touches.
    ASSERT_EQ(hud.touches.size(), 2u);
    EXPECT_EQ(hud.touches[0].first, 'd');
    EXPECT_EQ(hud.touches[0].second, Vec2(800, 1500));
    EXPECT_EQ(hud.touches[1].first, 'u');
}

TEST(UIEvents, ReleasingOffTheButtonDoesNotClick) {
    Hud hud;
    hud.world.input().pointerDown({150, 150});
    // Both events arrive in one frame and must still be handled in order. The release lies over
    // the touch control, yet that gets nothing, because the button took the press.
    hud.world.input().pointerUp({900, 900});
    hud.world.frame(1.0f / 60);
    EXPECT_EQ(hud.clicks, 0);
    EXPECT_TRUE(hud.touches.empty());
}

// What an element lying over the button and the play field does with a tap there.
TEST(UIEvents, OnlyButtonsAndElementsMarkedToBlockTakeTouches) {
    enum class Gets { Button, Field, Nothing };
    struct Case {
        const char* name;
        // A plain function pointer is enough, as the lambdas in the table capture nothing.
        void (*make)(SceneNode& over);
        Gets gets;
    };
    const Case cases[] = {
        {"a picture, as a bubble or a coin", [](SceneNode& n) { n.addComponent<UIImage>(); }, Gets::Button},
        {"a caption", [](SceneNode& n) { n.addComponent<UIText>().text = "+5"; }, Gets::Button},
        {"a panel", [](SceneNode& n) { n.addComponent<UIImage>().blocksTouches = true; }, Gets::Nothing},
        {"a blocking text", [](SceneNode& n) { n.addComponent<UIText>().blocksTouches = true; },
         Gets::Nothing},
        {"a disabled panel",
         [](SceneNode& n) {
             auto& image = n.addComponent<UIImage>();
             image.blocksTouches = true;
             // This switches off the component alone, while the next case switches off the whole
             // node. Either way the panel must stop blocking.
             image.setEnabled(false);
         },
         Gets::Button},
        {"an inactive panel",
         [](SceneNode& n) {
             n.addComponent<UIImage>().blocksTouches = true;
             n.setActive(false);
         },
         Gets::Button},
        {"a button that is not interactable",
         [](SceneNode& n) { n.addComponent<UIButton>().interactable = false; }, Gets::Nothing},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A new Hud for each case, so the counts start from 0.
        Hud hud;
        // Created last on the canvas, so it lies over both the button and the touch control.
        SceneNode& over = hud.world.createNode("Over", &hud.canvas);
        over.addComponent<UIRect>().stretch = true;
        c.make(over);
        hud.tap({150, 150});  // on the button
        hud.tap({800, 1500}); // on the play field
        // When the cover lets touches through, the first tap clicks and the second gives a press
        // and a release, so 1 click and 2 touches. When it blocks, both counts stay 0.
        EXPECT_EQ(hud.clicks, c.gets == Gets::Button ? 1 : 0);
        EXPECT_EQ(hud.touches.size(), c.gets == Gets::Nothing ? 0u : 2u);
    }
}

TEST(UIEvents, AnInactiveButtonLetsTouchesThrough) {
    Hud hud;
    hud.canvas.find("Button")->setActive(false);
    hud.tap({150, 150});
    EXPECT_EQ(hud.clicks, 0);
    // The tap at the button's place now reaches the touch control behind it, as a press and a
    // release.
    EXPECT_EQ(hud.touches.size(), 2u);
}

TEST(UIEvents, APanelOnTopBlocksTheTouchControl) {
    Hud hud;
    SceneNode& panel = hud.world.createNode("Panel", &hud.canvas);
    panel.addComponent<UIRect>().stretch = true;
    auto& shade = panel.addComponent<UIImage>();
    shade.color = Rgba(0, 0, 0, 0.5f);
    shade.blocksTouches = true;
    hud.tap({800, 1500});
    hud.tap({150, 150});
    EXPECT_TRUE(hud.touches.empty());
    EXPECT_EQ(hud.clicks, 0);
    // The point is outside the button, where the touch control would otherwise be hit.
    EXPECT_EQ(hud.world.ui().hitTest({10, 10}), &panel);
}

TEST(UIEvents, AHigherCanvasComesFirst) {
    Hud hud;
    SceneNode& top = hud.world.createNode("Top");
    top.addComponent<Canvas>().sortOrder = 5;
    SceneNode& cover = hud.world.createNode("Cover", &top);
    cover.addComponent<UIRect>().stretch = true;
    cover.addComponent<UIImage>().blocksTouches = true;
    hud.world.frame(1.0f / 60);
    // The point lies on the Hud's button, so the result shows that the canvas with sort order 5 is
    // asked first.
    EXPECT_EQ(hud.world.ui().hitTest({150, 150}), &cover);
}

TEST(TouchControl, BaseJumpsToTheTouchAndTheHandleFollowsTheFingerWithinRange) {
    Hud hud;
    hud.world.setViewportSize({540, 960}); // canvas scale 0.5: a range of 100 units is 50 pixels
    SceneNode& touch = *hud.canvas.find("Touch");
    auto& control = *touch.getComponent<TouchControl>();
    SceneNode& base = hud.world.createNode("Base", &touch);
    base.addComponent<UIRect>().size = {200, 200};
    SceneNode& handle = hud.world.createNode("Handle", &base);
    handle.addComponent<UIRect>().size = {80, 80};
    base.setActive(false);
    control.base = base;
    control.handle = handle;
    control.handleRange = 100;
    // A position that no touch here produces, so a callback that never ran would fail the check
    // below.
    Vec2 seenAtDown(-1);
    // Replaces the Hud's own callback, so this press is not recorded in touches. Reading
    // handlePosition inside it shows that the control is already updated when it calls out.
    control.onTouchDown = [&](Vec2) { seenAtDown = control.handlePosition(); };
    hud.world.frame(1.0f / 60);
    EXPECT_EQ(control.direction(), Vec2(0));

    hud.world.input().pointerDown({300, 400});
    hud.world.frame(1.0f / 60);
    EXPECT_EQ(seenAtDown, Vec2(300, 400));
    EXPECT_TRUE(base.activeSelf());
    EXPECT_NEAR(base.position().x, 300, 1e-3);
    EXPECT_NEAR(handle.position().y, 400, 1e-3);
    EXPECT_TRUE(control.isTouching());

    // Offsets are measured from the base at (300, 400), not from the previous finger position, and
    // the handle goes 50 pixels at most. 10 pixels give 10 / 50 = 0.2; a finger 100 pixels away
    // leaves the handle at 50 and the direction at length 1.
    const struct {
        Vec2 finger, handle, direction;
    } drags[] = {{{310, 400}, {310, 400}, {0.2f, 0}},
                 {{300, 300}, {300, 350}, {0, -1}},
                 {{400, 400}, {350, 400}, {1, 0}}};
    for (const auto& d : drags) {
        hud.world.input().pointerMove(d.finger);
        hud.world.frame(1.0f / 60);
        EXPECT_NEAR(glm::distance(control.handlePosition(), d.handle), 0, 1e-3)
            << d.finger.x << "," << d.finger.y;
        // The handle node itself has to follow, not just the position the control reports.
        EXPECT_NEAR(glm::distance(Vec2(handle.position()), d.handle), 0, 1e-3);
        EXPECT_NEAR(glm::distance(control.direction(), d.direction), 0, 1e-5);
    }

    hud.world.input().pointerUp({400, 400});
    hud.world.frame(1.0f / 60);
    // Releasing hides the base again and sets the direction back to zero, so nothing keeps
    // steering after the finger is lifted.
    EXPECT_FALSE(base.activeSelf());
    EXPECT_FALSE(control.isTouching());
    EXPECT_EQ(control.direction(), Vec2(0));
    EXPECT_EQ(hud.touches.back().first, 'u');
}

} // namespace
} // namespace sk
