#include "prefabs/HudBarLayoutPrefab.h"

#include "engine/core/SceneNode.h"
#include "engine/core/World.h"
#include "engine/ui/UIImage.h"
#include "engine/ui/UIRect.h"
#include "prefabs/HudPrefab.h"
#include "prefabs/SettingsPrefab.h"
#include "presentation/HudBarLayout.h"

#include <string>

namespace sk {

void addHudBarLayout(SceneNode& hud) {
    auto& layout = hud.addComponent<HudBarLayout>();
    const std::string game = std::string(HudPrefab::gameName) + "/";
    layout.topBar = hud.find(game + "TopBar");
    SceneNode* bottom = hud.find(game + "BottomBar");
    layout.bottomBar = bottom;
    if (bottom) {
        // The bar's colour below it, over the home indicator's strip; hidden while there is none.
        SceneNode& fill = hud.world().createNode("SafeFill", bottom);
        auto& rect = fill.addComponent<UIRect>();
        rect.anchor = Vec2(0.5f, 0);
        rect.pivot = Vec2(0.5f, 1);
        if (const auto* barRect = bottom->getComponent<UIRect>())
            rect.size = Vec2(barRect->size.x, 0);
        if (const auto* barImage = bottom->getComponent<UIImage>())
            fill.addComponent<UIImage>().color = barImage->color;
        // Drawn first among the bar's children, under the hint and the refusal line.
        fill.setSiblingIndex(0);
        fill.setActive(false);
        layout.bottomFill = fill;
    }
    using Edge = HudBarLayout::Edge;
    // Portrait offsets as the HUD builds them; on a landscape screen the caption, the counter and the
    // settings button share the top bar's one row.
    const struct {
        std::string path;
        Edge edge;
        Vec2 portrait, landscape;
        float landscapeScale;
    } held[] = {
        {game + "TextPersonCount", Edge::Top, Vec2(0, -70), Vec2(-300, -75), 1},
        {game + "Money", Edge::Top, Vec2(0, -186), Vec2(250, -75), 1},
        {game + SettingsPrefab::buttonName, Edge::Top, Vec2(-110, -130), Vec2(-90, -75), 0.8f},
        {game + HudPrefab::noticeName + "/Panel", Edge::Top, Vec2(0, -340), Vec2(0, -225), 1},
        {std::string(HudPrefab::adminName) + "/AdminButton", Edge::Bottom, Vec2(75, 75), Vec2(75, 75), 1},
    };
    for (const auto& h : held)
        if (SceneNode* n = hud.find(h.path))
            layout.items.push_back({Ref<SceneNode>(n), h.edge, h.portrait, h.landscape, h.landscapeScale});
}

} // namespace sk
