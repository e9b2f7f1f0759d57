// The room opening up: a divider and a shaded floor in front of each camera area not reached yet,
// between that area's stalls and the ones before it, going as the level reaches the area (at once on
// a level that resumes past it), and nothing of it tappable.
#include "prefabs/RoomAreas.h"
#include "engine/core/ScopedLogCapture.h"
#include "engine/core/World.h"
#include "engine/physics/TriggerVolume.h"
#include "level/LevelPC.h"
#include "prefabs/LevelLayout.h"
#include "prefabs/LevelPrefab.h"

#include <gtest/gtest.h>

#include <string>

namespace sk {
namespace {

// Looks at the node itself and then, depth first, at its children, so a volume at any depth below
// a divider is found.
bool holdsVolume(const SceneNode& n) {
    if (n.getComponent<TriggerVolume>())
        return true;
    for (const auto& c : n.children())
        if (holdsVolume(*c))
            return true;
    return false;
}

// The log capture is declared before the world, so it is in place while the world is built and is
// destroyed after it. The two pointers lead into the world and are of use only while it lives.
struct Level {
    ScopedLogCapture log;
    World world;
    LevelLayout layout;
    SceneNode* root = nullptr;
    RoomAreas* areas = nullptr;

    explicit Level(int ground) {
        std::string error;
        EXPECT_TRUE(builtInLevelLayout(ground, layout, error)) << error;
        root = &world.instantiate(LevelPrefab::make(layout));
        areas = root->getComponent<RoomAreas>();
    }
    // Only sets the camera index; the dividers respond when the world next advances.
    void reach(int area) { root->getComponent<LevelPC>()->setUpState().currentCameraPositionIndex = area; }
    // Height exactly 0 means the wall has not begun to sink, so a divider that is partly open does
    // not count as closed.
    bool closed(const RoomAreas::Divider& d) const {
        return d.wall->activeSelf() && d.shade->activeSelf() && d.wall->localPosition().y == 0;
    }
};

TEST(RoomAreas, ADividerStandsBetweenEachAreaAndTheNextWithNothingToTap) {
    for (int ground = 1; ground <= 6; ++ground) {
        SCOPED_TRACE("ground " + std::to_string(ground));
        Level l(ground);
        ASSERT_NE(l.areas, nullptr);
        // The first area needs no divider, so four cameras give three.
        ASSERT_EQ(l.areas->dividers.size(), l.layout.cameras.size() - 1);
        for (const RoomAreas::Divider& d : l.areas->dividers) {
            ASSERT_TRUE(d.wall && d.shade);
            EXPECT_FALSE(holdsVolume(*d.wall) || holdsVolume(*d.shade));
            // The wall must lie strictly between the groups along z. For a divider that opens with
            // area 2, stalls of areas 0 and 1 have a smaller z, and those of area 2 onwards a
            // larger one.
            const float z = d.wall->position().z;
            for (const LevelLayout::Stall& s : l.layout.stalls)
                if (s.area < d.opensWith)
                    EXPECT_GT(z, s.position.z) << "in front of a stall of area " << s.area;
                else
                    EXPECT_LT(z, s.position.z) << "behind a stall of area " << s.area;
        }
    }
}

TEST(RoomAreas, OpensEachAreaAsTheLevelReachesIt) {
    Level l(1);
    ASSERT_EQ(l.areas->dividers.size(), 3u);
    // The level has to run in area 0 first. Reaching an area before the first frame counts as
    // resuming, and its divider would then vanish without the gradual opening checked below.
    l.world.advance(0.1);
    for (const RoomAreas::Divider& d : l.areas->dividers)
        EXPECT_TRUE(l.closed(d)) << "area " << d.opensWith << " open at the start";

    l.reach(1);
    l.world.advance(RoomAreas::openSeconds / 2);
    const RoomAreas::Divider& first = l.areas->dividers[0];
    EXPECT_TRUE(first.wall->activeSelf()) << "gone at once, not opening";
    EXPECT_LT(first.wall->localPosition().y, 0) << "not sinking";
    EXPECT_LT(first.shadeMaterial->color.a, RoomAreas::shadeAlpha) << "not fading";
    // With the half already run this makes one and a half opening times, comfortably past the end.
    l.world.advance(RoomAreas::openSeconds);
    EXPECT_FALSE(first.wall->activeSelf());
    EXPECT_FALSE(first.shade->activeSelf());
    for (size_t k = 1; k < 3; ++k)
        EXPECT_TRUE(l.closed(l.areas->dividers[k])) << "area " << l.areas->dividers[k].opensWith;
}

TEST(RoomAreas, ALevelResumedPastAreasShowsThemOpenAtOnce) {
    Level l(1);
    // The index is set before any frame has run, which is what makes this a resumed level; one
    // short frame must then be enough.
    l.reach(2);
    l.world.frame(1.0f / 60);
    EXPECT_FALSE(l.areas->dividers[0].wall->activeSelf());
    EXPECT_FALSE(l.areas->dividers[1].wall->activeSelf());
    EXPECT_TRUE(l.closed(l.areas->dividers[2]));
}

} // namespace
} // namespace sk
