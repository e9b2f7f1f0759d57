#pragma once
// The HUD: a canvas with PanelMain and PanelGame, the loading, game and end screens, the hidden
// no-internet screen, the store's notice, the admin overlay, the touch control, the coin and bubble
// templates.

#include "engine/core/Math.h"
#include "engine/core/ScreenInsets.h"
#include "engine/scene/Material.h"
#include "engine/ui/ScreenRect.h"
#include "presentation/HudLayout.h"

#include <vector>

namespace sk {

class World;
class SceneNode;
class KvSound;
class MotionControl;

class HudPrefab {
  public:
    // Node names below the HUD root, for whoever wires the root controller.
    static constexpr const char* rootName = "HUD";
    static constexpr const char* loadingName = "LoadingUI";
    static constexpr const char* gameName = "GameUI";
    static constexpr const char* endName = "EndUI";
    static constexpr const char* internetName = "InternetUI";
    static constexpr const char* adminName = "AdminUI";
    static constexpr const char* touchName = "Joystick";
    // Under the game screen: the store's notice, its banner "Panel" the button that takes it away.
    static constexpr const char* noticeName = "StoreNotice";

    // Builds the HUD under `parent` (null: top level) and returns its root, which carries the Canvas,
    // PanelMain and PanelGame; the admin overlay's node carries PanelAdmin. Everything the game reads
    // is set: screens, caption, counter with its "Image", coin and bubble templates (hidden), sprite
    // and colour sets, the video-button materials, the buttons bound to their panels.
    static SceneNode& build(World& world, SceneNode* parent = nullptr);
    // The same without the bubble template and the bubbles' sprite sets, the parts that take longest
    // to paint and that nothing shows before a level runs: enough for the loading screen's first
    // frame. addBubbles then completes it, the template in the place build gives it.
    static SceneNode& buildScreens(World& world, SceneNode* parent = nullptr);
    static void addBubbles(SceneNode& hud);

    // The materials of every rewarded-video button: the stall and spot templates draw their video
    // labels with these, and PanelGame.matRewardedVideos holds them, so one call of setVideoMaterial
    // recolours every video button at once. Shared by everything built in `world` (SharedMaterials),
    // made the first time it is asked for there.
    static std::vector<MaterialPtr> videoButtonMaterials(World& world);

    // The components the root controller's node carries for the HUD: MotionControl on the HUD's touch
    // control, and KvSound with its four players as children of `root` and the game's clips.
    static MotionControl& addMotionControl(SceneNode& root, SceneNode& hud);
    static KvSound& addSound(SceneNode& root);

    // The bars at the top (caption, counter) and the bottom of the screen, in reference pixels of the
    // 1080 x 1920 layout, origin bottom left. Nothing tappable of the level should lie under them.
    static constexpr float topBarHeight = HudLayout::portraitTopBar;
    static constexpr float bottomBarHeight = HudLayout::portraitBottomBar;
    static ScreenRect topBarRect();
    static ScreenRect bottomBarRect();
    // The same bars in pixels of a screen of `screenSize`, as the HUD lays them out there (full width
    // of the screen, the bar's height for the screen's shape, HudLayout), reaching the screen's edge
    // over the safe area's `insets` (screen pixels).
    static ScreenRect topBarOnScreen(Vec2 screenSize, ScreenInsets insets = {});
    static ScreenRect bottomBarOnScreen(Vec2 screenSize, ScreenInsets insets = {});
};

} // namespace sk
