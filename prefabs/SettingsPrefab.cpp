/*
 * Builds the settings panel and the button that opens it as nodes under the HUD's root. Small
 * helpers make centred rectangles, captions and pill buttons, and the cog icon is drawn pixel by
 * pixel at build time. The SettingsPanel component is created before any button, because each
 * click handler holds a reference to it and only passes the press on; toggling, closing and
 * opening are its work.
 */
#include "prefabs/SettingsPrefab.h"

#include "engine/core/World.h"
#include "engine/ui/Sprite.h"
#include "engine/ui/UIButton.h"
#include "engine/ui/UIImage.h"
#include "engine/ui/UIRect.h"
#include "engine/ui/UIText.h"
#include "prefabs/HudPrefab.h"
#include "presentation/PanelMain.h"
#include "presentation/SettingsPanel.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <string>

namespace sk {

namespace {

const Rgba white(1, 1, 1, 1);
// Only the red, green and blue are used below: the dimmed field and the card each set their own
// alpha, 0.6 and 0.96.
const Rgba ink(0.16f, 0.18f, 0.30f, 1);
const Rgba orange(1.0f, 0.60f, 0.16f, 1);
const Rgba pillTint(0.09f, 0.20f, 0.38f, 0.78f);

// With the pivot in the middle, `offset` runs from the anchor point to the rectangle's centre, so
// changing a size grows it evenly both ways.
UIRect& centred(World& world, const char* name, SceneNode& parent, Vec2 anchor, Vec2 offset, Vec2 size) {
    SceneNode& n = world.createNode(name, &parent);
    auto& rect = n.addComponent<UIRect>();
    rect.anchor = anchor;
    rect.pivot = Vec2(0.5f);
    rect.size = size;
    rect.setAnchoredPosition(offset);
    return rect;
}

UIText& label(World& world, const char* name, SceneNode& parent, Vec2 size, const std::string& text,
              float fontSize, Rgba color = white) {
    UIRect& rect = centred(world, name, parent, Vec2(0.5f), Vec2(0), size);
    auto& t = rect.node().addComponent<UIText>();
    t.text = text;
    t.fontSize = fontSize;
    t.color = color;
    return t;
}

// A cog: a ring with eight teeth round a hole, white with soft edges.
SpritePtr cogSprite(int size) {
    auto sprite = std::make_shared<Sprite>(size, size, "settings");
    const float r = float(size) * 0.5f;
    for (int y = 0; y < size; ++y)
        for (int x = 0; x < size; ++x) {
            // Measured from the pixel's centre, which keeps the cog symmetric: at size 96, columns
            // 0 and 95 give -47.5 and 47.5.
            const float dx = float(x) + 0.5f - r, dy = float(y) + 0.5f - r;
            const float d = std::hypot(dx, dy);
            const float angle = std::atan2(dy, dx);
            // Teeth where the cosine of eight times the angle is high.
            const bool tooth = std::cos(8 * angle) > 0.3f;
            const float outer = tooth ? r * 0.96f : r * 0.74f;
            Rgba c = white;
            // Alpha is the distance in pixels to the nearer rim, clamped, so each edge fades over
            // one pixel. At size 96 a gap between teeth ends at 35.52: a pixel 35 from the centre
            // gets 0.52, and one past the rim or within 15.36 gets 0.
            c.a = std::clamp(std::min(outer - d, d - r * 0.32f), 0.0f, 1.0f);
            sprite->setPixel(x, y, c);
        }
    return sprite;
}

// Half the shorter side as corner radius makes the ends round: 640 by 150 gives 75. `face` and
// `caption` hand back components that stay with their nodes; pass null for those not needed.
UIButton& panelButton(World& world, const char* name, SceneNode& parent, Vec2 offset, Vec2 size, Rgba color,
                      const std::string& text, UIImage** face = nullptr, UIText** caption = nullptr) {
    UIRect& rect = centred(world, name, parent, Vec2(0.5f), offset, size);
    auto& image = rect.node().addComponent<UIImage>();
    image.color = color;
    image.cornerRadius = std::min(size.x, size.y) * 0.5f;
    UIText& t = label(world, "Text", rect.node(), size - Vec2(30), text, 64);
    if (face)
        *face = &image;
    if (caption)
        *caption = &t;
    return rect.node().addComponent<UIButton>();
}

} // namespace

// Looks for no earlier panel, so call it once per HUD, after the game screen and PanelMain are in
// place.
SettingsPanel& SettingsPrefab::build(SceneNode& hud) {
    World& world = hud.world();

    // The panel, last under the HUD so it lies over every screen: a dimmed field that takes every
    // touch, and a card with the switches.
    SceneNode& panelNode = world.createNode(panelName, &hud);
    auto& panelRect = panelNode.addComponent<UIRect>();
    panelRect.anchor = Vec2(0.5f);
    panelRect.pivot = Vec2(0.5f);
    panelRect.stretch = true;
    auto& dim = panelNode.addComponent<UIImage>();
    dim.color = Rgba(ink.r, ink.g, ink.b, 0.6f);
    dim.blocksTouches = true;
    auto& settings = panelNode.addComponent<SettingsPanel>();
    settings.pm = hud.getComponent<PanelMain>();
    settings.panel = panelNode;
    // The handlers outlive this call, so they keep this handle and test it at each press; a null
    // result makes the press do nothing.
    const Ref<SettingsPanel> ref(settings);

    UIRect& card = centred(world, "Panel", panelNode, Vec2(0.5f), Vec2(0), Vec2(840, 1000));
    auto& cardImage = card.node().addComponent<UIImage>();
    cardImage.color = Rgba(ink.r, ink.g, ink.b, 0.96f);
    cardImage.cornerRadius = 48;
    cardImage.blocksTouches = true;
    UIRect& title = centred(world, "Title", card.node(), Vec2(0.5f), Vec2(0, 390), Vec2(760, 110));
    auto& titleText = title.node().addComponent<UIText>();
    titleText.text = "Settings";
    titleText.fontSize = 80;
    titleText.color = white;

    // Heights are centre offsets within the card, upwards positive. Steps of 180 between buttons
    // 150 high leave gaps of 30; the last switch ends at -235, above Resume's top at -285.
    const struct {
        const char* name;
        SettingsPanel::Switch which;
        float y;
    } switches[] = {
        {soundName, SettingsPanel::Switch::Sound, 200},
        {musicName, SettingsPanel::Switch::Music, 20},
        {vibrationName, SettingsPanel::Switch::Vibration, -160},
    };
    for (const auto& s : switches) {
        UIImage* face = nullptr;
        UIText* caption = nullptr;
        // `which` is copied into the handler because the table is local to this function. The
        // caption starts with the "on" text; no setting is read here.
        panelButton(world, s.name, card.node(), Vec2(0, s.y), Vec2(640, 150), pillTint,
                    SettingsPanel::switchText(s.which, true), &face, &caption)
            .onClick = [ref, which = s.which] {
            if (SettingsPanel* p = ref.get())
                p->toggle(which);
        };
        // Slots go by the enum's value, not by the row in the table, so rows can be reordered
        // freely.
        settings.switchFaces[int(s.which)] = *face;
        settings.switchTexts[int(s.which)] = *caption;
    }
    panelButton(world, resumeName, card.node(), Vec2(0, -370), Vec2(560, 170), orange, "Resume").onClick =
        [ref] {
            if (SettingsPanel* p = ref.get())
                p->close();
        };
    panelNode.setActive(false);

    // The button: a cog at the top right of the game screen's top bar, clear of the caption and counter.
    if (SceneNode* gameUI = hud.find(HudPrefab::gameName)) {
        // Without a game screen node this button is left out, yet the panel is still built and
        // returned. Anchored to the top right corner, it spans 35 to 185 units in from the right
        // and 55 to 205 down.
        UIRect& button = centred(world, buttonName, *gameUI, Vec2(1, 1), Vec2(-110, -130), Vec2(150, 150));
        auto& back = button.node().addComponent<UIImage>();
        back.color = pillTint;
        back.cornerRadius = 75;
        UIRect& icon = centred(world, "Icon", button.node(), Vec2(0.5f), Vec2(0), Vec2(96, 96));
        icon.node().addComponent<UIImage>().sprite = cogSprite(96);
        button.node().addComponent<UIButton>().onClick = [ref] {
            if (SettingsPanel* p = ref.get())
                p->open();
        };
    }
    return settings;
}

} // namespace sk
