#include "presentation/HudLayout.h"

#include "presentation/HudScaler.h"

#include <algorithm>
#include <cmath>

namespace sk {

namespace {

float insetOf(float pixels, float scale) {
    return std::isfinite(pixels) && pixels > 0 ? pixels / scale : 0;
}

} // namespace

HudLayout HudLayout::forScreen(Vec2 screen, ScreenInsets insets) {
    HudLayout l;
    l.scale = HudScaler::scaleForScreen(screen);
    l.landscape = screen.x > screen.y && std::isfinite(screen.x) && screen.y > 0;
    if (l.landscape) {
        // As large as the same text on a portrait screen of the same short side, within the bars' room.
        const float portraitScale = screen.y / HudScaler::referenceResolution.x;
        l.contentScale = std::clamp(portraitScale / l.scale, 1.0f, maxContentScale);
    }
    l.insets = ScreenInsets{insetOf(insets.top, l.scale), insetOf(insets.bottom, l.scale),
                            insetOf(insets.left, l.scale), insetOf(insets.right, l.scale)};
    l.topBar = (l.landscape ? landscapeTopRow * l.contentScale : portraitTopBar) + l.insets.top;
    l.bottomBar = (l.landscape ? landscapeBottomRow * l.contentScale : portraitBottomBar) + l.insets.bottom;
    return l;
}

} // namespace sk
