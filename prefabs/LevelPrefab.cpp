#include "prefabs/LevelPrefab.h"

#include "common/KVCatch.h"
#include "common/KvFunc.h"
#include "engine/core/Log.h"
#include "engine/core/SceneNode.h"
#include "engine/core/World.h"
#include "engine/physics/BoxVolume.h"
#include "engine/scene/MeshRenderer.h"
#include "engine/scene/WorldText.h"
#include "level/LevelPC.h"
#include "prefabs/LevelLayout.h"
#include "prefabs/SpotPrefab.h"
#include "prefabs/StallPrefab.h"

#include <string>

namespace sk {

namespace {

SceneNode& child(SceneNode& parent, const std::string& name, Vec3 localPosition = Vec3(0)) {
    SceneNode& n = parent.world().createNode(name, &parent);
    n.setLocalPosition(localPosition);
    return n;
}

SceneNode& slab(SceneNode& parent, const std::string& name, Vec3 center, Vec3 size, Rgba color) {
    SceneNode& n = child(parent, name, center);
    n.setLocalScale(size);
    n.addComponent<MeshRenderer>(MeshShape::Box, makeMaterial(color, name));
    return n;
}

void buildFinish(SceneNode& root, const LevelLayout& layout) {
    SceneNode& area = child(root, LevelPrefab::nextAreaName, layout.nextArea);
    const Vec3 size = layout.nextAreaVolume.size;
    const Vec3 c = layout.nextAreaVolume.center;
    // The dimmed plate and, once the money suffices, the bright frame around it.
    slab(area, "Back1", Vec3(c.x, 0.02f, c.z), Vec3(size.x, 0.04f, size.z), Rgba(0.15f, 0.65f, 0.3f, 1));
    SceneNode& back2 = slab(area, "Back2", Vec3(c.x, 0.01f, c.z), Vec3(size.x + 0.3f, 0.02f, size.z + 0.3f),
                            Rgba(1.0f, 0.85f, 0.2f, 1));
    back2.setActive(false);
    // Texts lie on the plate, readable from the cameras above and in front.
    auto text = [&](const char* name, std::string value, float z, float height) {
        SceneNode& n = child(area, name, Vec3(c.x, 0.06f, c.z + z));
        n.setLocalEulerAngles(Vec3(90, 0, 0));
        auto& t = n.addComponent<WorldText>();
        t.text = std::move(value);
        t.size = height;
        t.color = Rgba(1);
    };
    text("Text", "FINISH", size.z * 0.2f, 0.55f);
    text("TextMoney", "0", -size.z * 0.22f, 0.5f);
    SceneNode& click = child(area, "Click", c);
    click.setTag(LevelPrefab::nextAreaTag);
    click.addComponent<BoxVolume>(size);
}

void buildLevel(SceneNode& root, const LevelLayout& layout) {
    auto& level = root.addComponent<LevelPC>();

    slab(root, "Floor", layout.floor.center, layout.floor.size, KvFunc::stringToColor(layout.floorColor));
    for (const LevelLayout::Decor& d : layout.decor)
        slab(root, d.name, d.position, d.size, KvFunc::stringToColor(d.color));

    SceneNode& cameras = child(root, LevelPrefab::cameraParentName);
    for (size_t i = 0; i < layout.cameras.size(); ++i) {
        SceneNode& c = child(cameras, "Camera" + std::to_string(i), layout.cameras[i].position);
        c.setLocalEulerAngles(layout.cameras[i].euler);
    }

    SceneNode& walk = child(root, LevelPrefab::walkPointsName);
    for (size_t r = 0; r < layout.walkRows.size(); ++r)
        for (size_t k = 0; k < layout.walkRows[r].size(); ++k)
            child(walk, "Walk_" + std::to_string(r) + "_" + std::to_string(k), layout.walkRows[r][k]);

    SceneNode& exits = child(root, LevelPrefab::exitPointsName, layout.exitParent);
    for (size_t i = 0; i < layout.exitPoints.size(); ++i)
        child(exits, "Exit" + std::to_string(i), layout.exitPoints[i] - layout.exitParent);

    SceneNode& exitVolume = child(root, LevelPrefab::exitVolumeName, layout.exitVolume.center);
    exitVolume.addComponent<BoxVolume>(layout.exitVolume.size);
    auto& exitCatch = exitVolume.addComponent<KVCatch>();
    exitCatch.catchType = EnumCatchType::DestroyPerson;
    exitCatch.catchReceiver = Ref<KV_CatchReceiver>(&level);

    SceneNode& spots = child(root, LevelPrefab::waitPointsName);
    for (const LevelLayout::Spot& s : layout.spots) {
        SceneNode& n = child(spots, std::string(LevelPrefab::waitPointPrefix) + "-" + std::to_string(s.area),
                             s.position);
        n.setLocalEulerAngles(Vec3(0, s.yaw, 0));
        buildSpot(n);
    }
    SceneNode& stalls = child(root, LevelPrefab::toiletsName);
    for (const LevelLayout::Stall& s : layout.stalls) {
        SceneNode& n = child(stalls,
                             std::string(LevelPrefab::toiletPrefix) + "-" + std::to_string(s.area) + "-" +
                                 std::to_string(s.number),
                             s.position);
        n.setLocalEulerAngles(Vec3(0, s.yaw, 0));
        buildStall(n);
    }

    buildFinish(root, layout);
    child(root, LevelPrefab::bubblePointName, layout.bubbleSizeControlPoint);
    child(root, LevelPrefab::bubblePoint2Name, layout.bubbleSizeControlPoint2);

    level.setUpState().nextAreaTrf = root.find(LevelPrefab::nextAreaName);
    level.setUpState().parentWaitPoint = &spots;
    level.setUpState().parentToilets = &stalls;
    level.setUpState().parentWalkPoint = &walk;
    level.setUpState().parentExitPoint = &exits;
    level.setUpState().cameraControlGM = &cameras;
}

} // namespace

PrefabPtr LevelPrefab::make(const LevelLayout& layout) {
    return makePrefab("Level" + std::to_string(layout.ground),
                      [layout](SceneNode& root) { buildLevel(root, layout); });
}

PrefabPtr LevelPrefab::builtIn(int ground) {
    LevelLayout layout;
    std::string error;
    if (!builtInLevelLayout(ground, layout, error)) {
        Log::warn("Level layout not readable: " + error);
        return nullptr;
    }
    return make(layout);
}

} // namespace sk
