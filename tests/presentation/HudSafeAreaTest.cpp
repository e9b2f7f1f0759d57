// The HUD's bars and the safe area: the bars reach the screen's edges, what they hold keeps inside the
// insets (a notch, rounded corners, a home indicator) on every shape, the exported bar rectangles are
// the drawn ones, and on a landscape phone the bars' text reads as large as on the same phone upright.
#include "engine/core/World.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/UIRect.h"
#include "engine/ui/UIText.h"
#include "prefabs/HudPrefab.h"
#include "prefabs/SettingsPrefab.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

namespace sk {
namespace {

bool inside(const ScreenRect& inner, const ScreenRect& outer) {
    const float e = 0.5f;
    return inner.min.x >= outer.min.x - e && inner.min.y >= outer.min.y - e &&
           inner.max.x <= outer.max.x + e && inner.max.y <= outer.max.y + e;
}

std::string text(const ScreenRect& r) {
    std::ostringstream out;
    out << "(" << r.min.x << ", " << r.min.y << ")-(" << r.max.x << ", " << r.max.y << ")";
    return out.str();
}

struct Hud {
    World world;
    SceneNode* hud = nullptr;

    explicit Hud(Vec2 screen) {
        world.setViewportSize(screen);
        hud = &HudPrefab::build(world);
        world.advance(0.05);
    }
    const SceneNode& at(const std::string& path) const {
        const SceneNode* n = hud->find(path);
        EXPECT_TRUE(n) << path;
        return n ? *n : *hud;
    }
    ScreenRect rect(const std::string& path) const {
        const auto* r = at(path).getComponent<UIRect>();
        return r ? r->screenRect() : ScreenRect{};
    }
    // The height of a text's letters on screen, in pixels.
    float textPixels(const std::string& path) const {
        const SceneNode& n = at(path);
        const auto* t = n.getComponent<UIText>();
        return t ? t->fontSize * n.lossyScale().y : 0;
    }
};

const std::string game = std::string(HudPrefab::gameName) + "/";

TEST(HudSafeArea, BarsReachTheEdgesAndTheirContentsKeepInsideTheInsets) {
    struct Case {
        const char* what;
        Vec2 screen;
        ScreenInsets insets;
    };
    const std::vector<Case> cases = {
        {"a notched phone upright, ratio 2", Vec2(780, 1688), ScreenInsets{94, 68, 0, 0}},
        {"the same phone turned, the notch on the left", Vec2(1688, 780), ScreenInsets{0, 42, 94, 94}},
        {"a tablet with a home indicator", Vec2(1640, 2360), ScreenInsets{48, 40, 0, 0}},
        {"no insets", Vec2(1080, 1920), ScreenInsets{}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Built before the page tells the insets, as in the browser: the layout follows them.
        Hud h(c.screen);
        h.world.setSafeAreaInsets(c.insets);
        h.world.advance(0.05);
        const Vec2 s = c.screen;
        const ScreenRect top = HudPrefab::topBarOnScreen(s, c.insets);
        const ScreenRect bottom = HudPrefab::bottomBarOnScreen(s, c.insets);
        const ScreenRect safe{Vec2(c.insets.left, c.insets.bottom),
                              Vec2(s.x - c.insets.right, s.y - c.insets.top)};

        // The drawn top bar is the exported one: from the screen's top edge down past the inset.
        const ScreenRect topBar = h.rect(game + "TopBar");
        EXPECT_NEAR(topBar.max.y, s.y, 0.5f);
        EXPECT_NEAR(topBar.min.y, top.min.y, 0.5f);
        EXPECT_LT(top.min.y, safe.max.y) << "the top bar is no taller than its inset";
        // The bottom bar stands on the inset; its fill reaches the edge below it.
        const ScreenRect bottomBar = h.rect(game + "BottomBar");
        EXPECT_NEAR(bottomBar.min.y, c.insets.bottom, 0.5f);
        EXPECT_NEAR(bottomBar.max.y, bottom.max.y, 0.5f);
        if (c.insets.bottom > 0) {
            ASSERT_TRUE(h.at(game + "BottomBar/SafeFill").activeInHierarchy());
            const ScreenRect fill = h.rect(game + "BottomBar/SafeFill");
            EXPECT_LE(fill.min.y, 0.5f) << text(fill);
            EXPECT_GE(fill.max.y, bottomBar.min.y - 0.5f) << text(fill);
        }

        for (const std::string& path :
             {game + "TextPersonCount", game + "Money", game + SettingsPrefab::buttonName}) {
            const ScreenRect r = h.rect(path);
            EXPECT_TRUE(inside(r, top)) << path << " " << text(r) << " out of the top bar " << text(top);
            EXPECT_TRUE(inside(r, safe)) << path << " " << text(r) << " out of the safe area " << text(safe);
        }
        for (const std::string& path :
             {game + "BottomBar/TextHint", std::string(HudPrefab::adminName) + "/AdminButton"}) {
            const ScreenRect r = h.rect(path);
            EXPECT_TRUE(inside(r, safe)) << path << " " << text(r) << " out of the safe area " << text(safe);
        }
        const ScreenRect hint = h.rect(game + "BottomBar/TextHint");
        EXPECT_TRUE(inside(hint, bottom)) << text(hint) << " out of the bottom bar " << text(bottom);

        // The insets going away (the phone turned back) takes the layout back with them.
        h.world.setSafeAreaInsets({});
        h.world.advance(0.05);
        EXPECT_NEAR(h.rect(game + "TopBar").min.y, HudPrefab::topBarOnScreen(s).min.y, 0.5f);
        EXPECT_NEAR(h.rect(game + "BottomBar").min.y, 0, 0.5f);
        EXPECT_FALSE(h.at(game + "BottomBar/SafeFill").activeInHierarchy());
    }
}

TEST(HudSafeArea, LandscapeBarsTextReadsAsOnTheSamePhoneUpright) {
    const Hud upright(Vec2(390, 844));
    const Hud turned(Vec2(844, 390));
    for (const std::string& path :
         {game + "TextPersonCount", game + "Money/TextMoneyTotal", game + "BottomBar/TextHint"}) {
        const float a = upright.textPixels(path), b = turned.textPixels(path);
        EXPECT_GT(a, 0) << path;
        EXPECT_GE(b, 0.85f * a) << path << ": " << b << " px turned against " << a << " px upright";
    }
    // The caption, the counter and the cog share the one row and do not run into each other.
    const ScreenRect caption = turned.rect(game + "TextPersonCount"), money = turned.rect(game + "Money"),
                     cog = turned.rect(game + SettingsPrefab::buttonName);
    EXPECT_LE(caption.max.x, money.min.x) << text(caption) << " " << text(money);
    EXPECT_LE(money.max.x, cog.min.x) << text(money) << " " << text(cog);
    // The bars leave the field most of the screen.
    const Vec2 s(844, 390);
    const float bars = HudPrefab::topBarOnScreen(s).size().y + HudPrefab::bottomBarOnScreen(s).size().y;
    EXPECT_LE(bars, 0.25f * s.y);
}

} // namespace
} // namespace sk
