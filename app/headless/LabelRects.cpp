#include "app/headless/LabelRects.h"

#include "engine/core/SceneNode.h"
#include "engine/core/World.h"
#include "prefabs/HudPrefab.h"
#include "prefabs/ScreenLabelPlacement.h"

#include <nlohmann/json.hpp>

namespace sk {

namespace {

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
    nlohmann::json items = nlohmann::json::array();
    if (const auto* pass = world.subsystem<ScreenLabelPlacement>())
        for (const ScreenLabelPlacement::Placed& p : pass->placed()) {
            const SceneNode* owner = p.owner.get();
            items.push_back({{"kind", p.kind},
                             {"owner", owner ? owner->name() : std::string()},
                             {"rect", fromTop(p.rect, screen.y)}});
        }
    out["items"] = std::move(items);
    return out.dump();
}

} // namespace sk
