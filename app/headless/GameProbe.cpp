#include "app/headless/GameProbe.h"

#include "engine/core/World.h"
#include "engine/physics/TriggerVolume.h"
#include "engine/scene/Camera.h"
#include "engine/ui/Canvas.h"
#include "presentation/PanelMain.h"

namespace sk {

namespace {

using Json = nlohmann::ordered_json;

std::string_view objectName(TapObject object) {
    switch (object) {
    case TapObject::Stall:
        return "stall";
    case TapObject::Spot:
        return "spot";
    case TapObject::Finish:
        return "finish";
    }
    return "target";
}

} // namespace

Json GameProbe::stateJson(uint64_t seed) const {
    Json j;
    j["time"] = world_.time().time;
    j["seed"] = seed;
    // The fields below come with the level and its controllers.
    j["phase"] = nullptr;
    j["levelNumber"] = nullptr;
    j["definition"] = nullptr;
    j["money"] = nullptr;
    j["nextLevelValue"] = nullptr;
    j["hud"] = Json{{"caption", nullptr},
                    {"counter", nullptr},
                    {"loading", nullptr},
                    {"game", nullptr},
                    {"end", nullptr}};
    j["camera"] = Json{{"area", nullptr}, {"position", nullptr}, {"euler", nullptr}};
    j["finish"] = Json{{"active", nullptr}, {"alpha", nullptr}, {"back2", nullptr}};
    j["isRewardedAdsOpen"] = nullptr;
    j["selectedSpot"] = nullptr;
    j["stalls"] = Json::array();
    j["spots"] = Json::array();
    return j;
}

TapAim GameProbe::tapTarget(TapObject object, int index, TapPart) const {
    // The stalls, spots and finish come with the level; until then every list is empty.
    TapAim aim;
    if (object == TapObject::Finish) {
        aim.status = TapAim::Status::Hidden;
        aim.why = "there is no level finish (no level)";
        return aim;
    }
    aim.status = TapAim::Status::NoSuchIndex;
    aim.why = "there is no " + std::string(objectName(object)) + " " + std::to_string(index) + " (no level)";
    return aim;
}

SceneNode* GameProbe::hudRoot() const {
    // The game's HUD root carries its PanelMain.
    for (PanelMain* panel : world_.componentsOfType<PanelMain>())
        if (!panel->node().isDestroyed())
            return &panel->node();
    // Without the game (the preview scene), the first overlay below the root stands in.
    SceneNode* root = root_.get();
    if (!root || root->isDestroyed())
        return nullptr;
    Canvas* canvas = root->getComponentInChildren<Canvas>(true);
    return canvas ? &canvas->node() : nullptr;
}

TapAim GameProbe::aimAt(const TriggerVolume* volume, std::string_view what) const {
    TapAim aim;
    if (!volume || volume->isDestroyed() || !volume->isActiveAndEnabled()) {
        aim.status = TapAim::Status::Hidden;
        aim.why = std::string(what) + " is hidden";
        return aim;
    }
    const Camera* camera = world_.mainCamera();
    if (!camera) {
        aim.status = TapAim::Status::OffScreen;
        aim.why = "there is no camera to see " + std::string(what);
        return aim;
    }
    const Vec3 p = camera->worldToScreenPoint(volume->worldShape().center);
    const Vec2 screen = world_.viewportSize();
    if (!(p.z > 0) || !(p.x >= 0 && p.x <= screen.x && p.y >= 0 && p.y <= screen.y)) {
        aim.status = TapAim::Status::OffScreen;
        aim.why = std::string(what) + " is off the screen";
        return aim;
    }
    aim.status = TapAim::Status::Aimed;
    aim.point = Vec2(p.x, p.y);
    return aim;
}

} // namespace sk
