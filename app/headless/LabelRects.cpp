/*
 * Builds one JSON text out of three sources: the bar rectangles the HUD prefab works out from the
 * viewport and the safe area, a few HUD nodes looked up by path, and the list the label pass
 * holds. Rectangles go through one helper that turns the engine's bottom-left coordinates into
 * top-left ones. The world is only read here and the pass is not asked to place anything, so the
 * result is as fresh as the last placement.
 */
#include "app/headless/LabelRects.h"

#include "engine/core/SceneNode.h"
#include "engine/core/World.h"
#include "engine/ui/UIRect.h"
#include "prefabs/HudPrefab.h"
#include "prefabs/ScreenLabelPlacement.h"

#include <nlohmann/json.hpp>

#include <string>
#include <utility>

namespace sk {

namespace {

// Gives [x, y, width, height]. On a screen 800 high, a rectangle from (10, 700) to (110, 760)
// becomes [10, 40, 100, 60], since its top edge lies 800 - 760 = 40 below the top.
nlohmann::json fromTop(const ScreenRect& r, float height) {
    return nlohmann::json::array({r.min.x, height - r.max.y, r.max.x - r.min.x, r.max.y - r.min.y});
}

} // namespace

std::string labelRectsJson(const World& world) {
    const Vec2 screen = world.viewportSize();
    nlohmann::json out;
    out["screen"] = nlohmann::json::array({screen.x, screen.y});
    out["topBar"] = fromTop(HudPrefab::topBarOnScreen(screen, world.safeAreaInsets()), screen.y);
    out["bottomBar"] = fromTop(HudPrefab::bottomBarOnScreen(screen, world.safeAreaInsets()), screen.y);
    // The safe area the engine was told ([top, bottom, left, right]) and the bars' contents, so a page
    // can see that they keep inside it.
    const ScreenInsets safe = world.safeAreaInsets();
    out["safeArea"] = nlohmann::json::array({safe.top, safe.bottom, safe.left, safe.right});
    // A name is left out when its node is missing, inactive or without a UIRect, so a reader must
    // expect absent keys.
    nlohmann::json hud = nlohmann::json::object();
    const std::string game = std::string(HudPrefab::gameName) + "/";
    for (const auto& [name, path] :
         {std::pair{"caption", game + "TextPersonCount"}, std::pair{"counter", game + "Money"},
          std::pair{"settings", game + "SettingsButton"}, std::pair{"hint", game + "BottomBar/TextHint"}})
        if (const SceneNode* hudRoot = world.findNode(HudPrefab::rootName))
            if (const SceneNode* n = hudRoot->find(path); n && n->activeInHierarchy())
                if (const auto* rect = n->getComponent<UIRect>())
                    hud[name] = fromTop(rect->screenRect(), screen.y);
    out["hud"] = std::move(hud);
    // Made an array at once, so that it prints as [] and not null when there is nothing to list.
    nlohmann::json items = nlohmann::json::array();
    if (const auto* pass = world.subsystem<ScreenLabelPlacement>())
        for (const ScreenLabelPlacement::Placed& p : pass->placed()) {
            // The owner may be null; its rectangle is still listed, with an empty name.
            const SceneNode* owner = p.owner.get();
            items.push_back({{"kind", p.kind},
                             {"owner", owner ? owner->name() : std::string()},
                             {"rect", fromTop(p.rect, screen.y)}});
        }
    out["items"] = std::move(items);
    return out.dump();
}

} // namespace sk
