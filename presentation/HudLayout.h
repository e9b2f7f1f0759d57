#pragma once
// How the HUD's bars fit a screen: the canvas's scale, how much larger the bars' contents are drawn on
// a landscape screen (whose short side would otherwise shrink them to a third of a phone's text), and
// the bars' heights with the safe area's insets, all in the HUD's reference pixels.

#include "engine/core/Math.h"
#include "engine/core/ScreenInsets.h"

namespace sk {

class HudLayout {
  public:
    // The bars' own heights on a portrait screen, and the rows of a landscape screen (caption, counter
    // and settings side by side), before the contents' scale.
    static constexpr float portraitTopBar = 260;
    static constexpr float portraitBottomBar = 150;
    static constexpr float landscapeTopRow = 150;
    static constexpr float landscapeBottomRow = 115;
    // The largest the bars' contents grow on a landscape screen.
    static constexpr float maxContentScale = 1.6f;

    // The layout for a screen of `screen` pixels whose safe area leaves `insets` (screen pixels).
    static HudLayout forScreen(Vec2 screen, ScreenInsets insets = {});

    // Screen pixels per reference pixel (HudScaler's).
    float scale = 1;
    bool landscape = false;
    // The bars' contents are drawn this much larger than their reference size: 1 on a portrait screen.
    float contentScale = 1;
    // The safe area's insets, in reference pixels.
    ScreenInsets insets;
    // Each bar from its screen edge, its inset included, in reference pixels.
    float topBar = portraitTopBar;
    float bottomBar = portraitBottomBar;
};

} // namespace sk
