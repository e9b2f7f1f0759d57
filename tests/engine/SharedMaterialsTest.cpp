#include "engine/scene/SharedMaterials.h"
#include "engine/core/World.h"

#include <gtest/gtest.h>

namespace sk {
namespace {

TEST(SharedMaterials, OnePerNameInAWorldAndNoneSharedBetweenWorlds) {
    World a;
    World b;
    const MaterialPtr first = SharedMaterials::of(a).get("Brass", Rgba(1, 0, 0, 1));
    // The first ask decides the colour; later ones in the same world get the same material.
    EXPECT_EQ(SharedMaterials::of(a).get("Brass", Rgba(0, 1, 0, 1)), first);
    EXPECT_EQ(first->color, Rgba(1, 0, 0, 1));
    EXPECT_NE(SharedMaterials::of(a).get("Porcelain", Rgba(1)), first);
    // Another world has its own: recolouring one leaves the other alone.
    const MaterialPtr other = SharedMaterials::of(b).get("Brass", Rgba(1, 0, 0, 1));
    EXPECT_NE(other, first);
    first->color = Rgba(0, 0, 1, 1);
    EXPECT_EQ(other->color, Rgba(1, 0, 0, 1));
    EXPECT_EQ(&SharedMaterials::of(a), a.subsystem<SharedMaterials>()) << "one cache per world";
}

} // namespace
} // namespace sk
