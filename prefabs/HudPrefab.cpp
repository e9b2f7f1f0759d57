#include "prefabs/HudPrefab.h"

#include "engine/core/World.h"
#include "engine/scene/AudioDevice.h"
#include "engine/scene/AudioSource.h"
#include "engine/scene/SharedMaterials.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/TouchControl.h"
#include "engine/ui/UIButton.h"
#include "engine/ui/UIImage.h"
#include "engine/ui/UIRect.h"
#include "engine/ui/UIText.h"
#include "prefabs/BubblePrefab.h"
#include "prefabs/EndScreenPrefab.h"
#include "prefabs/HudBarLayoutPrefab.h"
#include "prefabs/SettingsPrefab.h"
#include "prefabs/SoundClips.h"
#include "prefabs/SoundPrefab.h"
#include "presentation/HudScaler.h"
#include "presentation/KvLoadingCircle.h"
#include "presentation/KvSound.h"
#include "presentation/MotionControl.h"
#include "presentation/PanelAdmin.h"
#include "presentation/PanelGame.h"
#include "presentation/PanelMain.h"
#include "presentation/RefusalToast.h"
#include "presentation/StoreNotice.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <string>

namespace sk {

namespace {

constexpr float referenceWidth = HudScaler::referenceResolution.x;
constexpr float referenceHeight = HudScaler::referenceResolution.y;
// Bars reach past the sides of any screen, however wide.
constexpr float barWidth = 6000;

// The palette: sunny and clean.
const Rgba white(1, 1, 1, 1);
const Rgba ink(0.16f, 0.18f, 0.30f, 1);
const Rgba sky(0.36f, 0.74f, 0.96f, 1);
const Rgba barTint(0.13f, 0.50f, 0.72f, 0.82f);
const Rgba pillTint(0.09f, 0.20f, 0.38f, 0.78f);
const Rgba gold(1.0f, 0.80f, 0.12f, 1);
const Rgba goldRim(0.90f, 0.56f, 0.05f, 1);
const Rgba mint(0.22f, 0.74f, 0.52f, 0.95f);
const Rgba coral(0.98f, 0.48f, 0.38f, 1);
const Rgba orange(1.0f, 0.60f, 0.16f, 1);

UIRect& uiNode(World& world, const char* name, SceneNode& parent, Vec2 anchor, Vec2 offset, Vec2 size) {
    SceneNode& n = world.createNode(name, &parent);
    auto& rect = n.addComponent<UIRect>();
    rect.anchor = anchor;
    rect.pivot = anchor;
    rect.size = size;
    rect.setAnchoredPosition(offset);
    return rect;
}

UIRect& centred(World& world, const char* name, SceneNode& parent, Vec2 anchor, Vec2 offset, Vec2 size) {
    UIRect& rect = uiNode(world, name, parent, anchor, offset, size);
    rect.pivot = Vec2(0.5f);
    rect.setAnchoredPosition(offset);
    return rect;
}

UIRect& fullScreen(World& world, const char* name, SceneNode& parent) {
    UIRect& rect = uiNode(world, name, parent, Vec2(0.5f), Vec2(0), Vec2(0));
    rect.stretch = true;
    return rect;
}

UIText& label(World& world, const char* name, SceneNode& parent, Vec2 offset, Vec2 size,
              const std::string& text, float fontSize, Rgba color = white) {
    UIRect& rect = centred(world, name, parent, Vec2(0.5f), offset, size);
    auto& t = rect.node().addComponent<UIText>();
    t.text = text;
    t.fontSize = fontSize;
    t.color = color;
    return t;
}

UIImage& image(UIRect& rect, Rgba color, float cornerRadius = 0) {
    auto& i = rect.node().addComponent<UIImage>();
    i.color = color;
    i.cornerRadius = cornerRadius;
    return i;
}

// A filled disc with a rim, soft at the edge.
SpritePtr discSprite(int size, Rgba color, Rgba rim, const char* name) {
    return std::make_shared<Sprite>(size, size, name, [size, color, rim](Sprite& sprite) {
        const float r = float(size) * 0.5f;
        for (int y = 0; y < size; ++y)
            for (int x = 0; x < size; ++x) {
                const float d = std::hypot(float(x) + 0.5f - r, float(y) + 0.5f - r);
                Rgba c = d < r * 0.74f ? color : rim;
                c.a *= std::clamp(r - d, 0.0f, 1.0f);
                sprite.setPixel(x, y, c);
            }
    });
}

// A ring with a fading gap, so that its turning shows.
SpritePtr ringSprite(int size, Rgba color, float inner, const char* name) {
    return std::make_shared<Sprite>(size, size, name, [size, color, inner](Sprite& sprite) {
        const float r = float(size) * 0.5f;
        for (int y = 0; y < size; ++y)
            for (int x = 0; x < size; ++x) {
                const float dx = float(x) + 0.5f - r, dy = float(y) + 0.5f - r;
                const float d = std::hypot(dx, dy);
                Rgba c = color;
                c.a *= std::clamp(std::min(r - d, d - r * inner), 0.0f, 1.0f);
                c.a *= std::clamp((std::atan2(dy, dx) + 3.1416f) / 1.4f, 0.0f, 1.0f);
                sprite.setPixel(x, y, c);
            }
    });
}

const SpritePtr& coinSprite() {
    static const SpritePtr sprite = discSprite(96, gold, goldRim, "coin");
    return sprite;
}

UIButton& button(World& world, const char* name, SceneNode& parent, Vec2 anchor, Vec2 offset, Vec2 size,
                 Rgba color, const std::string& text, float fontSize) {
    UIRect& rect = centred(world, name, parent, anchor, offset, size);
    image(rect, color, std::min(size.x, size.y) * 0.5f);
    if (!text.empty())
        label(world, "Text", rect.node(), Vec2(0), size - Vec2(20), text, fontSize);
    return rect.node().addComponent<UIButton>();
}

} // namespace

std::vector<MaterialPtr> HudPrefab::videoButtonMaterials(World& world) {
    // Grey until the ad service says a video is ready; the panel recolours it, so it is the world's own.
    return {SharedMaterials::of(world).get("VideoButton", Rgba(0.576f, 0.576f, 0.576f, 1))};
}

SceneNode& HudPrefab::build(World& world, SceneNode* parent) {
    SceneNode& hud = buildScreens(world, parent);
    addBubbles(hud);
    return hud;
}

void HudPrefab::addBubbles(SceneNode& hud) {
    auto* panelGame = hud.getComponent<PanelGame>();
    SceneNode* bubbles = panelGame ? panelGame->parentBuble.get() : nullptr;
    if (!bubbles)
        return;
    // The template's place is right after the bubbles' parent, under the game screen.
    SceneNode& sample = buildBubbleTemplate(hud);
    sample.setSiblingIndex(size_t(bubbles->siblingIndex()) + 1);
    panelGame->sampleBubble = sample;
    panelGame->toiletTypeSprites = bubbleToiletTypeSprites();
    panelGame->smilePositiveSprites = bubbleSmilePositiveSprites();
    panelGame->smileNegativeSprites = bubbleSmileNegativeSprites();
}

SceneNode& HudPrefab::buildScreens(World& world, SceneNode* parent) {
    SceneNode& hud = world.createNode(rootName, parent);
    auto& canvas = hud.addComponent<Canvas>();
    canvas.sortOrder = 10;
    // The whole reference layout fits on every screen; a taller or wider screen gets more room around it.
    hud.addComponent<HudScaler>();
    auto& panelMain = hud.addComponent<PanelMain>();
    auto& panelGame = hud.addComponent<PanelGame>();
    const Ref<PanelGame> gameRef(panelGame);

    // The play field's touch surface, under everything else. The ring shows where the finger went down.
    SceneNode& joystickNode = fullScreen(world, touchName, hud).node();
    auto& touch = joystickNode.addComponent<TouchControl>();
    UIRect& base = centred(world, "Base", joystickNode, Vec2(0.5f), Vec2(0), Vec2(150, 150));
    base.node().addComponent<UIImage>().sprite = ringSprite(96, Rgba(1, 1, 1, 0.55f), 0.78f, "touch");
    base.node().setActive(false);
    UIRect& handle = centred(world, "Handle", base.node(), Vec2(0.5f), Vec2(0), Vec2(56, 56));
    handle.node().addComponent<UIImage>().sprite =
        discSprite(48, Rgba(1, 1, 1, 0.6f), Rgba(1, 1, 1, 0.4f), "knob");
    touch.base = base.node();
    touch.handle = handle.node();
    panelGame.variableJoystick = touch;

    // Bubbles float over the field, under the bars.
    SceneNode& bubbles = fullScreen(world, "BubbleParent", hud).node();
    panelGame.parentBuble = bubbles;
    panelGame.toiletTypeColors = bubbleToiletTypeColors();
    panelGame.matRewardedVideos = videoButtonMaterials(world);

    // The game screen: caption and counter in the top bar, a hint in the bottom bar. None of it takes
    // touches.
    SceneNode& gameUI = fullScreen(world, gameName, hud).node();
    panelMain.gameUI = gameUI;
    // Opaque: the next area's numbers and labels must not show through behind the counter.
    image(uiNode(world, "TopBar", gameUI, Vec2(0.5f, 1), Vec2(0), Vec2(barWidth, topBarHeight)),
          Rgba(barTint.r, barTint.g, barTint.b, 1));
    UIRect& caption = centred(world, "TextPersonCount", gameUI, Vec2(0.5f, 1), Vec2(0, -70), Vec2(600, 96));
    auto& captionText = caption.node().addComponent<UIText>();
    captionText.text = "Level 1";
    captionText.fontSize = 72;
    UIRect& money = centred(world, "Money", gameUI, Vec2(0.5f, 1), Vec2(0, -186), Vec2(400, 110));
    image(money, pillTint, 55);
    UIRect& coinImage = centred(world, "Image", money.node(), Vec2(0, 0.5f), Vec2(62, 0), Vec2(92, 92));
    coinImage.node().addComponent<UIImage>().sprite = coinSprite();
    panelGame.monetTotalText =
        label(world, "TextMoneyTotal", money.node(), Vec2(40, 0), Vec2(280, 96), "0", 68, gold);
    image(uiNode(world, "BottomBar", gameUI, Vec2(0.5f, 0), Vec2(0), Vec2(barWidth, bottomBarHeight)),
          barTint);
    SceneNode& bottomBar = *gameUI.find("BottomBar");
    UIText& hint =
        label(world, "TextHint", bottomBar, Vec2(0), Vec2(900, 60), "Tap a customer, then a stall", 44);

    // A refused price says so here, in the hint's place: a HUD bar is clear of every label of the
    // level at every screen shape, and a line this long would run over neighbouring stalls in the
    // world. Hidden until a refusal; it takes no touches.
    auto& refusal = bottomBar.addComponent<RefusalToast>();
    UIRect& pill = centred(world, "Refusal", bottomBar, Vec2(0.5f), Vec2(0), Vec2(600, 112));
    image(pill, Rgba(0.86f, 0.12f, 0.1f, 0.95f), 56);
    label(world, "Text", pill.node(), Vec2(0), Vec2(560, 60), std::string(RefusalToast::text), 48);
    pill.node().setActive(false);
    refusal.panel = pill.node();
    refusal.hint = hint;
    panelGame.refusalToast = refusal;

    // What became of the saved progress: a banner under the top bar, hidden until there is news, gone
    // at a tap or after a few seconds. Only the banner takes touches.
    SceneNode& noticeNode = fullScreen(world, noticeName, gameUI).node();
    auto& notice = noticeNode.addComponent<StoreNotice>();
    const Ref<StoreNotice> noticeRef(notice);
    UIButton& banner = button(world, "Panel", noticeNode, Vec2(0.5f, 1), Vec2(0, -340), Vec2(1060, 130),
                              Rgba(ink.r, ink.g, ink.b, 0.92f), "", 0);
    banner.onClick = [noticeRef] {
        if (StoreNotice* n = noticeRef.get())
            n->dismiss();
    };
    // The longest notice fits the banner at the narrowest screen, on one line.
    notice.text = label(world, "Text", banner.node(), Vec2(0), Vec2(1040, 100), "", 40);
    notice.panel = banner.node();
    banner.node().setActive(false);

    // The coin template: a coin with its amount on it, letting touches through.
    UIRect& coin = centred(world, "SampleMoney", hud, Vec2(0.5f), Vec2(0), Vec2(130, 130));
    coin.node().addComponent<UIImage>().sprite = coinSprite();
    label(world, "TextMoney", coin.node(), Vec2(0), Vec2(130, 56), "$0", 46, ink);
    panelGame.sampleMoney = coin.node();

    // The end screen covers the field and takes every touch but its button's.
    UIRect& endRect = fullScreen(world, endName, hud);
    image(endRect, mint).blocksTouches = true;
    SceneNode& endUI = endRect.node();
    label(world, "Text_Title", endUI, Vec2(0, 330), Vec2(900, 150), "Level 1", 120);
    label(world, "TextComplete", endUI, Vec2(0, 170), Vec2(900, 100), "Complete!", 84);
    button(world, "NextButton", endUI, Vec2(0.5f), Vec2(0, -260), Vec2(560, 180), orange, "Next", 84)
        .onClick = [gameRef] {
        if (PanelGame* g = gameRef.get())
            g->buttonClickedIndex(1);
    };
    panelMain.endUI = endUI;
    buildEndResults(endUI);

    // The admin overlay: an unmarked corner button in the bottom bar opens a small panel.
    SceneNode& adminNode = fullScreen(world, adminName, hud).node();
    auto& admin = adminNode.addComponent<PanelAdmin>();
    const Ref<PanelAdmin> adminRef(admin);
    UIButton& adminToggle = button(world, "AdminButton", adminNode, Vec2(0, 0), Vec2(75, 75), Vec2(130, 130),
                                   Rgba(1, 1, 1, 0), "", 0);
    adminToggle.onClick = [adminRef] {
        if (PanelAdmin* a = adminRef.get())
            a->buttonClickedIndex(1);
    };
    UIRect& panelOpen = centred(world, "PanelOpen", adminNode, Vec2(0.5f), Vec2(0), Vec2(820, 640));
    image(panelOpen, Rgba(ink.r, ink.g, ink.b, 0.92f), 40).blocksTouches = true;
    label(world, "Title", panelOpen.node(), Vec2(0, 230), Vec2(700, 90), "Admin", 72);
    button(world, "EditButton", panelOpen.node(), Vec2(0.5f), Vec2(0, 70), Vec2(480, 150), sky, "Edit", 64)
        .onClick = [adminRef] {
        if (PanelAdmin* a = adminRef.get())
            a->buttonClickedIndex(11);
    };
    UIRect& edit =
        centred(world, "DuzenlePanel", panelOpen.node(), Vec2(0.5f), Vec2(0, -180), Vec2(720, 180));
    image(edit, Rgba(1, 1, 1, 0.15f), 30);
    label(world, "Text", edit.node(), Vec2(0), Vec2(680, 60), "Layout editing", 48);
    edit.node().setActive(false);
    admin.panelOpen = panelOpen.node();
    admin.duzenlePanel = edit.node();

    // The loading screen, on top of the game, with its spinner and a line for what went wrong.
    UIRect& loadingRect = fullScreen(world, loadingName, hud);
    image(loadingRect, sky).blocksTouches = true;
    SceneNode& loadingUI = loadingRect.node();
    label(world, "TextTitle", loadingUI, Vec2(0, 260), Vec2(1000, 150), "Stallkeeper", 120);
    UIRect& spinner = centred(world, "Loading", loadingUI, Vec2(0.5f), Vec2(0, -60), Vec2(180, 180));
    spinner.node().addComponent<UIImage>().sprite = ringSprite(128, white, 0.64f, "loading");
    auto& circle = spinner.node().addComponent<KvLoadingCircle>();
    circle.rotateDirection = -1; // clockwise
    label(world, "TextLoading", loadingUI, Vec2(0, -230), Vec2(900, 80), "Loading...", 60);
    UIText& message = label(world, "TextMessage", loadingUI, Vec2(0, -360), Vec2(1000, 60), "", 44, ink);
    message.node().setActive(false);
    panelMain.loadingUI = loadingUI;

    // No internet: covers everything until the check lets the game go on. Hidden until then.
    UIRect& internetRect = fullScreen(world, internetName, hud);
    image(internetRect, coral).blocksTouches = true;
    label(world, "TextTitle", internetRect.node(), Vec2(0, 120), Vec2(1000, 110), "No internet connection",
          76);
    label(world, "TextHint", internetRect.node(), Vec2(0, -20), Vec2(1000, 70), "Connect to keep playing",
          52);
    internetRect.node().setActive(false);

    SettingsPrefab::build(hud);
    addHudBarLayout(hud);
    return hud;
}

MotionControl& HudPrefab::addMotionControl(SceneNode& root, SceneNode& hud) {
    auto& motion = root.addComponent<MotionControl>();
    if (SceneNode* touchNode = hud.find(touchName))
        motion.variableJoystick = touchNode->getComponent<TouchControl>();
    return motion;
}

KvSound& HudPrefab::addSound(SceneNode& root) {
    World& world = root.world();
    for (const char* name : {"BackgroundSound", "BackgroundSound2", "GameSound", "GameSound2"})
        world.createNode(name, &root).addComponent<AudioSource>();
    auto& sound = root.addComponent<KvSound>();
    const bool heard = AudioDevice::current().audible();
    sound.goldAdd = SoundClips::coin(heard);
    sound.goldNo = SoundClips::buzz(heard);
    sound.buttonClickClip = SoundClips::click(heard);
    sound.fireworks = SoundClips::fireworks(heard);
    SoundPrefab::fill(root, sound);
    return sound;
}

ScreenRect HudPrefab::topBarRect() {
    return ScreenRect{Vec2(0, referenceHeight - topBarHeight), Vec2(referenceWidth, referenceHeight)};
}

ScreenRect HudPrefab::bottomBarRect() {
    return ScreenRect{Vec2(0, 0), Vec2(referenceWidth, bottomBarHeight)};
}

ScreenRect HudPrefab::topBarOnScreen(Vec2 screenSize, ScreenInsets insets) {
    const HudLayout l = HudLayout::forScreen(screenSize, insets);
    return ScreenRect{Vec2(0, screenSize.y - l.topBar * l.scale), screenSize};
}

ScreenRect HudPrefab::bottomBarOnScreen(Vec2 screenSize, ScreenInsets insets) {
    const HudLayout l = HudLayout::forScreen(screenSize, insets);
    return ScreenRect{Vec2(0, 0), Vec2(screenSize.x, l.bottomBar * l.scale)};
}

} // namespace sk
