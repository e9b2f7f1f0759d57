/*
 * Builds the node tree of a playable level from a LevelLayout. buildLevel puts the level component
 * on the root, adds the scenery, then the groups of cameras, walk points, exits, spots and stalls
 * and the finish area, and at the end hands the component pointers to the nodes it works with. The
 * floor, the room and the room's shadows are each merged into one model on one node. The room and
 * its shadow model work out wall and entrance positions separately, and the two calculations must
 * agree.
 */
#include "prefabs/LevelPrefab.h"

#include "common/KVCatch.h"
#include "common/KvFunc.h"
#include "engine/core/Log.h"
#include "engine/core/SceneNode.h"
#include "engine/core/World.h"
#include "engine/physics/BoxVolume.h"
#include "engine/scene/MeshBuilder.h"
#include "engine/scene/MeshRenderer.h"
#include "engine/scene/WorldText.h"
#include "level/LevelPC.h"
#include "prefabs/LevelLayout.h"
#include "prefabs/RoomAreas.h"
#include "prefabs/SpotPrefab.h"
#include "prefabs/StallPrefab.h"

#include <algorithm>
#include <cmath>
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

Rgba shaded(Rgba c, float k) {
    return Rgba(c.r * k, c.g * k, c.b * k, c.a);
}

// The floor: the layout's slab in its colour with the grout lines of square tiles on top. Lines, not a
// quad per tile: a software rasterizer pays for every triangle, and a tile each is hundreds more.
MeshPtr floorModel(const LevelLayout& layout) {
    using B = MeshBuilder;
    B b;
    const Rgba base = KvFunc::stringToColor(layout.floorColor), grout = shaded(base, 0.84f);
    const Vec3 c = layout.floor.center, size = layout.floor.size;
    b.box(B::place(c, size), base);
    const float tile = 2.3f, line = 0.06f;
    // Just above the slab's top face, since lines level with it would flicker against it. For the
    // default floor the top is 0 and the lines lie at 0.001.
    const float top = c.y + size.y / 2 + 0.001f;
    // Whole tiles are fitted by rounding down and stretching: 20 units hold 8 tiles of 2.5, and 30
    // hold 13 of about 2.31. A floor narrower than one tile still counts as one, which keeps the
    // next line from dividing by zero.
    const int nx = std::max(1, int(size.x / tile)), nz = std::max(1, int(size.z / tile));
    const float tx = size.x / float(nx), tz = size.z / float(nz);
    for (int x = 1; x < nx; ++x)
        b.quad(B::place(Vec3(c.x - size.x / 2 + tx * float(x), top, c.z), Vec3(line, 1, size.z)), grout);
    for (int z = 1; z < nz; ++z)
        b.quad(B::place(Vec3(c.x, top, c.z - size.z / 2 + tz * float(z)), Vec3(size.x, 1, line)), grout);
    return b.build("Floor");
}

// A sink on its counter, the tap towards the wall it stands against (at -x or +x of it).
void sink(MeshBuilder& b, const LevelLayout::Decor& d, Rgba color) {
    using B = MeshBuilder;
    const float wall = d.position.x < 0 ? -1.0f : 1.0f;
    const Vec3 p = d.position, s = d.size;
    b.box(B::place(p, s), shaded(color, 0.92f));
    b.box(B::place(p + Vec3(0, s.y / 2 + 0.03f, 0), Vec3(s.x + 0.06f, 0.06f, s.z + 0.06f)), color);
    b.cylinder(B::place(p + Vec3(-wall * 0.05f, s.y / 2 + 0.07f, 0), Vec3(s.x * 0.6f, 0.03f, s.z * 0.5f)),
               Rgba(0.62f, 0.78f, 0.9f, 1), 10);
    // The tap is measured from the edge at the wall. On a counter 1 wide its post stands 0.38 from
    // the middle and the spout is centred at 0.28, so the spout reaches from the post out over the
    // bowl.
    b.box(B::place(p + Vec3(wall * (s.x / 2 - 0.12f), s.y / 2 + 0.18f, 0), Vec3(0.06f, 0.24f, 0.06f)),
          Rgba(0.72f, 0.75f, 0.8f, 1));
    b.box(B::place(p + Vec3(wall * (s.x / 2 - 0.22f), s.y / 2 + 0.28f, 0), Vec3(0.22f, 0.05f, 0.05f)),
          Rgba(0.72f, 0.75f, 0.8f, 1));
}

// A plant in a pot, standing on the floor at `p`.
void plant(MeshBuilder& b, Vec3 p) {
    using B = MeshBuilder;
    b.cylinder(B::place(p + Vec3(0, 0.3f, 0), Vec3(0.55f, 0.6f, 0.55f)), Rgba(0.85f, 0.45f, 0.25f, 1), 8,
               1.25f);
    b.cylinder(B::place(p + Vec3(0, 0.62f, 0), Vec3(0.62f, 0.05f, 0.62f)), Rgba(0.35f, 0.25f, 0.18f, 1), 8);
    const Rgba leaf(0.3f, 0.68f, 0.35f, 1), dark(0.2f, 0.52f, 0.28f, 1);
    b.sphere(B::place(p + Vec3(0, 1.15f, 0), Vec3(0.8f, 0.9f, 0.8f)), leaf, 4, 7);
    b.sphere(B::place(p + Vec3(0.22f, 1.5f, 0.1f), Vec3(0.5f)), dark, 3, 6);
    b.sphere(B::place(p + Vec3(-0.2f, 1.45f, -0.15f), Vec3(0.5f)), leaf, 3, 6);
}

// The room around the play field: the layout's walls, sinks, mirrors, mats and strips as modelled
// pieces in their colours, plants in the corners and the entrance with the exit at the front. All of
// it is scenery, one model: nothing here can be tapped or walked into.
MeshPtr roomModel(const LevelLayout& layout) {
    using B = MeshBuilder;
    B b;
    // Both start at the floor's edges and move to the inner face of a wall once the loop meets
    // one, so the plants can only be placed after the loop. A back wall at z 15 that is 0.4 thick
    // gives 14.8. With several side walls the last one counts.
    float backZ = layout.floor.center.z + layout.floor.size.z / 2;
    float sideX = layout.floor.size.x / 2;
    for (const LevelLayout::Decor& d : layout.decor) {
        const Rgba color = KvFunc::stringToColor(d.color);
        const Vec3 p = d.position, s = d.size;
        if (d.name == "Basin") {
            sink(b, d, color);
        } else if (d.name == "Mirror") {
            // The frame stands out 0.02 from the given depth on each face, and the pane is pushed
            // 0.03 into the room so that it shows 0.01 in front of the frame. The highlight ends
            // 0.06 from the centre, so it is visible only on a mirror thinner than 0.06.
            b.box(B::place(p, s + Vec3(0.04f, 0.14f, 0.14f)), Rgba(0.95f, 0.95f, 0.97f, 1));
            const float out = p.x < 0 ? 1.0f : -1.0f;
            b.box(B::place(p + Vec3(out * 0.03f, 0, 0), s), color);
            b.box(B::place(p + Vec3(out * 0.05f, 0.15f, -0.2f), Vec3(0.02f, 0.35f, 0.12f), Vec3(0, 0, 0)),
                  Rgba(0.92f, 0.97f, 1, 1));
        } else if (d.name == "BackWall" || d.name == "SideWall") {
            // A wall with a skirting board and a cap; tiles up to a dado line on the back wall.
            b.box(B::place(p, s), color);
            const bool back = d.name == "BackWall";
            if (back)
                backZ = p.z - s.z / 2;
            else
                sideX = std::abs(p.x) - s.x / 2;
            // Multiplying by (1, 0, 1) drops the wall's own height, so the skirting is 0.2 high
            // from y 0 whatever the wall measures, and stands out 0.04 on each side.
            b.box(B::place(Vec3(p.x, 0.1f, p.z), s * Vec3(1, 0, 1) + Vec3(0.08f, 0.2f, 0.08f)),
                  shaded(color, 0.6f));
            b.box(B::place(Vec3(p.x, p.y + s.y / 2 + 0.04f, p.z),
                           s * Vec3(1, 0, 1) + Vec3(0.12f, 0.08f, 0.12f)),
                  Rgba(0.96f, 0.96f, 0.96f, 1));
            if (back)
                b.box(B::place(Vec3(p.x, 1.2f, p.z - s.z / 2 - 0.01f), Vec3(s.x, 0.08f, 0.02f)),
                      shaded(color, 0.75f));
        } else if (d.name == "EntranceMat") {
            b.box(B::place(p, s), color);
            // Arrows on the mat: in on the left, out on the right.
            for (float side : {-1.0f, 1.0f}) {
                const Rgba arrow = side < 0 ? Rgba(0.45f, 0.85f, 0.5f, 1) : Rgba(1, 0.6f, 0.45f, 1);
                const Vec3 at(p.x + side * s.x * 0.28f, p.y + s.y / 2 + 0.004f, p.z);
                // The outline is drawn upright with its tip at +y. The pitch of 90 lays it flat on
                // the mat, and the yaw of 180 turns the right arrow to point the opposite way.
                b.prism(B::place(at, Vec3(0.9f, 0.9f, 0.01f), Vec3(90, side < 0 ? 0 : 180, 0)),
                        {{0, 0.5f},
                         {-0.45f, 0},
                         {-0.18f, 0},
                         {-0.18f, -0.5f},
                         {0.18f, -0.5f},
                         {0.18f, 0},
                         {0.45f, 0}},
                        arrow);
            }
        } else {
            b.box(B::place(p, s), color);
        }
    }
    // The entrance at the front: two pillars and a lintel over the way in and out.
    const float frontZ = layout.floor.center.z - layout.floor.size.z / 2 + 4.0f;
    const Rgba pillar(0.93f, 0.92f, 0.9f, 1);
    for (float side : {-1.0f, 1.0f}) {
        b.box(B::place(Vec3(side * 7.6f, 1.3f, frontZ), Vec3(0.8f, 2.6f, 0.8f)), pillar);
        b.box(B::place(Vec3(side * 7.6f, 0.1f, frontZ), Vec3(0.9f, 0.2f, 0.9f)), shaded(pillar, 0.7f));
    }
    // Plants in the back corners and by the entrance.
    for (float side : {-1.0f, 1.0f}) {
        plant(b, Vec3(side * (sideX - 0.7f), 0, backZ - 0.7f));
        plant(b, Vec3(side * 7.6f, 0, frontZ + 1.2f));
    }
    return b.build("Room");
}

// The soft shadows of the room's standing pieces on the floor.
MeshPtr roomShadowModel(const LevelLayout& layout) {
    using B = MeshBuilder;
    B b;
    const Rgba dark(0.05f, 0.04f, 0.08f, 0.3f), clear(0.05f, 0.04f, 0.08f, 0);
    // The same wall search as in roomModel. Change one without the other and the corner plants
    // part from their shadows.
    float backZ = layout.floor.center.z + layout.floor.size.z / 2, sideX = layout.floor.size.x / 2;
    for (const LevelLayout::Decor& d : layout.decor) {
        const Vec3 p = d.position, s = d.size;
        if (d.name == "BackWall")
            backZ = p.z - s.z / 2;
        if (d.name == "SideWall")
            sideX = std::abs(p.x) - s.x / 2;
        // The shadow reaches 0.45 beyond the piece on each side and lies at 0.002, above the grout
        // of a default floor. Thin pieces take the smaller edge value: a wall 0.4 thick gets 0.25,
        // a sink 0.8 by 1.2 gets 0.6.
        if (d.name == "Basin" || d.name == "BackWall" || d.name == "SideWall")
            b.softRect(B::place(Vec3(p.x, 0.002f, p.z), Vec3(s.x + 0.9f, 1, s.z + 0.9f)), dark, clear,
                       std::min(s.x, s.z) > 0.5f ? 0.6f : 0.25f);
    }
    const float frontZ = layout.floor.center.z - layout.floor.size.z / 2 + 4.0f;
    for (float side : {-1.0f, 1.0f}) {
        b.softDisc(B::place(Vec3(side * (sideX - 0.7f), 0.002f, backZ - 0.7f), Vec3(1.3f, 1, 1.3f)), dark,
                   clear, 12);
        b.softDisc(B::place(Vec3(side * 7.6f, 0.002f, frontZ + 1.2f), Vec3(1.3f, 1, 1.3f)), dark, clear, 12);
        b.softRect(B::place(Vec3(side * 7.6f, 0.002f, frontZ), Vec3(1.6f, 1, 1.6f)), dark, clear, 0.4f);
    }
    return b.build("RoomShadows");
}

void buildRoom(SceneNode& root, const LevelLayout& layout) {
    SceneNode& floor = child(root, "Floor");
    floor.addComponent<MeshRenderer>(floorModel(layout), makeMaterial(Rgba(1), "Floor")).background = true;
    SceneNode& room = child(root, "Room");
    room.addComponent<MeshRenderer>(roomModel(layout), makeMaterial(Rgba(1), "Room"));
    SceneNode& shadows = child(root, "RoomShadows");
    shadows.addComponent<MeshRenderer>(roomShadowModel(layout), makeMaterial(Rgba(1), "RoomShadows"))
        .groundDecal = true;
}

void buildFinish(SceneNode& root, const LevelLayout& layout) {
    SceneNode& area = child(root, LevelPrefab::nextAreaName, layout.nextArea);
    const Vec3 size = layout.nextAreaVolume.size;
    const Vec3 c = layout.nextAreaVolume.center;
    // The dimmed plate and, once the money suffices, the bright frame around it.
    slab(area, "Back1", Vec3(c.x, 0.02f, c.z), Vec3(size.x, 0.04f, size.z), Rgba(0.15f, 0.65f, 0.3f, 1));
    // Reaches 0.15 past the plate on each side, and its top at 0.02 lies under the plate's at
    // 0.04, so only the rim is seen as a frame.
    SceneNode& back2 = slab(area, "Back2", Vec3(c.x, 0.01f, c.z), Vec3(size.x + 0.3f, 0.02f, size.z + 0.3f),
                            Rgba(1.0f, 0.85f, 0.2f, 1));
    back2.setActive(false);
    // Texts lie on the plate, readable from the cameras above and in front.
    auto text = [&](const char* name, std::string value, float z, float height) {
        // The texts lie 0.02 above the plate's top. `z` moves them from the middle of the plate:
        // with the default depth of 2 the title sits at +0.4 and the money at -0.44.
        SceneNode& n = child(area, name, Vec3(c.x, 0.06f, c.z + z));
        n.setLocalEulerAngles(Vec3(90, 0, 0));
        auto& t = n.addComponent<WorldText>();
        t.text = std::move(value);
        t.size = height;
        t.color = Rgba(1);
    };
    text("Text", "FINISH", size.z * 0.2f, 0.55f);
    text("TextMoney", "0", -size.z * 0.22f, 0.5f);
    // The tappable box takes its height from the layout, whereas the plate and frame above have
    // fixed heights.
    SceneNode& click = child(area, "Click", c);
    click.setTag(LevelPrefab::nextAreaTag);
    click.addComponent<BoxVolume>(size);
}

void buildLevel(SceneNode& root, const LevelLayout& layout) {
    // Added first because the exit catch below takes a reference to it as its receiver.
    auto& level = root.addComponent<LevelPC>();

    buildRoom(root, layout);
    RoomAreas::build(root, layout);

    SceneNode& cameras = child(root, LevelPrefab::cameraParentName);
    for (size_t i = 0; i < layout.cameras.size(); ++i) {
        SceneNode& c = child(cameras, "Camera" + std::to_string(i), layout.cameras[i].position);
        c.setLocalEulerAngles(layout.cameras[i].euler);
    }

    // The group stays at the root's origin so that the points keep their layout coordinates. They
    // are created row by row, each row in the order written.
    SceneNode& walk = child(root, LevelPrefab::walkPointsName);
    for (size_t r = 0; r < layout.walkRows.size(); ++r)
        for (size_t k = 0; k < layout.walkRows[r].size(); ++k)
            child(walk, "Walk_" + std::to_string(r) + "_" + std::to_string(k), layout.walkRows[r][k]);

    // Exit points are given in level space but hang under a parent that is itself moved, so its
    // position is taken off: with the parent at (0, 0, -12), a point at (3, 0, -12) is stored as
    // (3, 0, 0).
    SceneNode& exits = child(root, LevelPrefab::exitPointsName, layout.exitParent);
    for (size_t i = 0; i < layout.exitPoints.size(); ++i)
        child(exits, "Exit" + std::to_string(i), layout.exitPoints[i] - layout.exitParent);

    SceneNode& exitVolume = child(root, LevelPrefab::exitVolumeName, layout.exitVolume.center);
    exitVolume.addComponent<BoxVolume>(layout.exitVolume.size);
    auto& exitCatch = exitVolume.addComponent<KVCatch>();
    exitCatch.catchType = EnumCatchType::DestroyPerson;
    exitCatch.catchReceiver = Ref<KV_CatchReceiver>(&level);

    // Spots of the same area get the same name, so a lookup by name cannot tell them apart.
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

    // nextAreaTrf is looked up by name, so this has to come after buildFinish. The other pointers
    // are to the group nodes made above, which must live as long as the component uses them.
    level.setUpState().nextAreaTrf = root.find(LevelPrefab::nextAreaName);
    level.setUpState().parentWaitPoint = &spots;
    level.setUpState().parentToilets = &stalls;
    level.setUpState().parentWalkPoint = &walk;
    level.setUpState().parentExitPoint = &exits;
    level.setUpState().cameraControlGM = &cameras;
}

} // namespace

// The builder keeps its own copy of the layout, so the caller's may be changed or destroyed before
// a level is built from the prefab.
PrefabPtr LevelPrefab::make(const LevelLayout& layout) {
    return makePrefab("Level" + std::to_string(layout.ground),
                      [layout](SceneNode& root) { buildLevel(root, layout); });
}

// Returns null, after a warning in the log, for a ground without a layout or with one that cannot
// be read; callers have to test the result.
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
