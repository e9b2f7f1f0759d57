/*
 * Splits the room's depth at the gaps between camera areas and opens it as the level advances. The
 * build step reads the layout once and leaves a list of dividers, each with its wall, its shade
 * and the area number that opens it. Each update asks how far the level has come and moves every
 * divider's open value towards 0 or 1; the wall's height and the shade's alpha follow from that
 * value. The component relies on LevelPC being on the same node: without it the reached area is 0
 * and the dividers stay closed.
 */
#include "prefabs/RoomAreas.h"

#include "engine/core/World.h"
#include "engine/scene/Camera.h"
#include "engine/scene/MeshBuilder.h"
#include "engine/scene/MeshRenderer.h"
#include "level/LevelPC.h"
#include "prefabs/LevelLayout.h"
#include "prefabs/StallPrefab.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <string>

namespace sk {

namespace {

// A low wall with a light cap, `width` across, standing on y = 0.
MeshPtr dividerModel(float width) {
    using B = MeshBuilder;
    B b;
    const float h = RoomAreas::dividerHeight, t = 0.16f;
    b.box(B::place(Vec3(0, h / 2, 0), Vec3(width, h, t)), Rgba(0.74f, 0.79f, 0.86f, 1));
    b.box(B::place(Vec3(0, h + 0.03f, 0), Vec3(width + 0.04f, 0.06f, t + 0.08f)),
          Rgba(0.97f, 0.97f, 0.98f, 1));
    b.box(B::place(Vec3(0, 0.08f, 0), Vec3(width + 0.02f, 0.16f, t + 0.04f)), Rgba(0.52f, 0.57f, 0.65f, 1));
    return b.build("RoomDivider");
}

} // namespace

RoomAreas& RoomAreas::build(SceneNode& root, const LevelLayout& layout) {
    World& world = root.world();
    auto& areas = root.addComponent<RoomAreas>();
    const float halfStall = stallFootprint().size.z / 2;
    const float floorBack = layout.floor.center.z + layout.floor.size.z / 2;
    const float width = std::max(1.0f, layout.floor.size.x - 0.6f);
    // Area 0 is where the room begins, so it gets no divider and k starts at 1.
    for (int k = 1; k < int(layout.cameras.size()); ++k) {
        float before = -std::numeric_limits<float>::infinity(),
              after = std::numeric_limits<float>::infinity();
        for (const LevelLayout::Stall& s : layout.stalls) {
            if (s.area < k)
                before = std::max(before, s.position.z + halfStall);
            else
                after = std::min(after, s.position.z - halfStall);
        }
        // An infinity left over means one side of the gap has no stalls, so there is no midpoint
        // to take; stalls starting at or past the floor's back leave no floor to shade.
        if (!std::isfinite(before) || !std::isfinite(after) || after >= floorBack)
            continue;
        const float z = (before + after) / 2;
        Divider d;
        d.opensWith = k;
        SceneNode& wall = world.createNode("AreaDivider" + std::to_string(k), &root);
        wall.setLocalPosition(Vec3(layout.floor.center.x, 0, z));
        wall.addComponent<MeshRenderer>(dividerModel(width), makeMaterial(Rgba(1), "RoomDivider"));
        d.wall = wall;
        // Just over the floor's grout and under the lots, so the closed lots and their labels keep
        // their own look on the shaded floor.
        SceneNode& shade = world.createNode("AreaShade" + std::to_string(k), &root);
        // The shade runs from the wall to the floor's back: with before 4, after 6 and floorBack
        // 20, the wall stands at 5 and the shade is 15 deep, centred at 12.5.
        const float depth = floorBack - z;
        shade.setLocalPosition(Vec3(layout.floor.center.x, 0.004f, z + depth / 2));
        shade.setLocalScale(Vec3(layout.floor.size.x, 0.002f, depth));
        // Each divider gets its own material because update fades it through the material's alpha;
        // a shared one would fade all the shades together.
        d.shadeMaterial = makeMaterial(Rgba(0.16f, 0.2f, 0.32f, shadeAlpha), "AreaShade");
        shade.addComponent<MeshRenderer>(MeshShape::Box, d.shadeMaterial);
        d.shade = shade;
        areas.dividers.push_back(d);
    }
    return areas;
}

// Takes the larger of the level's index and the last pose within 0.001 of the main camera. While
// the camera travels between poses none matches, and the index alone decides.
int RoomAreas::reachedArea() const {
    const auto* level = node().getComponent<LevelPC>();
    if (!level)
        return 0;
    int reached = level->state().currentCameraPositionIndex;
    const Camera* camera = world().mainCamera();
    const auto& poses = level->state().cameraSetPositions;
    if (camera)
        for (size_t k = 0; k < poses.size(); ++k)
            if (const SceneNode* p = poses[k].get();
                p && glm::distance(p->position(), camera->node().position()) < 1e-3f)
                reached = std::max(reached, int(k));
    return reached;
}

void RoomAreas::update(float dt) {
    const int reached = reachedArea();
    for (Divider& d : dividers) {
        const float target = reached >= d.opensWith ? 1.0f : 0.0f;
        // A level that starts (or resumes) past an area shows it open at once.
        const float step = placed_ ? std::max(dt, 0.0f) / openSeconds : 1.0f;
        // The step is a share of the full travel: a dt of 0.1 over 0.8 seconds gives 0.125, so
        // eight such frames open a divider. The min and max stop it exactly on the target, which
        // the settled test below relies on.
        const float open =
            d.open < target ? std::min(target, d.open + step) : std::max(target, d.open - step);
        // A settled divider is left alone: setting its place again would mark its transform moved
        // every frame.
        if (placed_ && open == d.open)
            continue;
        d.open = open;
        if (SceneNode* wall = d.wall.get()) {
            wall->setActive(d.open < 1);
            const Vec3 p = wall->localPosition();
            // Fully open, the wall has dropped 0.9, just more than the 0.86 it stands with its
            // cap.
            wall->setLocalPosition(Vec3(p.x, -(dividerHeight + 0.1f) * d.open, p.z));
        }
        if (SceneNode* shade = d.shade.get()) {
            shade->setActive(d.open < 1);
            if (d.shadeMaterial)
                d.shadeMaterial->color.a = shadeAlpha * (1 - d.open);
        }
    }
    // Set only after the loop, so the first update places every divider in one step, closed ones
    // included.
    placed_ = true;
}

} // namespace sk
