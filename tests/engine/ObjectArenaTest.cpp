// The arena nodes and components are made in: blocks must never overlap, nodes must start on a cache
// line (their layout counts on it), and a block given back must be what the next object of its size
// gets, so a world that recycles its objects stops going to the heap.
#include "engine/core/ObjectArena.h"
#include "engine/core/World.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <utility>
#include <vector>

namespace sk {
namespace {

TEST(ObjectArena, BlocksOfEverySizeStayApartAndNodesStartOnALine) {
    const struct {
        ObjectArena::Kind kind;
        size_t bytes;
    } cases[] = {{ObjectArena::Nodes, sizeof(SceneNode)},
                 {ObjectArena::Nodes, 1},
                 {ObjectArena::Components, 8},
                 {ObjectArena::Components, 80},
                 {ObjectArena::Components, 4090},
                 {ObjectArena::Components, 100000}};
    for (const auto& k : cases) {
        SCOPED_TRACE(std::to_string(k.bytes));
        std::vector<std::pair<char*, size_t>> blocks;
        // Enough to need more than one chunk.
        const size_t count = std::max<size_t>(4, 600000 / k.bytes);
        for (size_t i = 0; i < count && i < 5000; ++i) {
            auto* b = static_cast<char*>(ObjectArena::take(k.kind, k.bytes));
            std::memset(b, int(i & 0xff), k.bytes);
            blocks.emplace_back(b, i);
            if (k.kind == ObjectArena::Nodes)
                EXPECT_EQ(reinterpret_cast<uintptr_t>(b) % 64, 0u);
            else
                EXPECT_EQ(reinterpret_cast<uintptr_t>(b) % alignof(std::max_align_t), 0u);
        }
        // Each block still holds its own bytes: no later block was carved over it.
        for (const auto& [b, i] : blocks)
            ASSERT_TRUE(std::all_of(b, b + k.bytes, [&](char c) { return c == char(i & 0xff); }));
        for (const auto& [b, i] : blocks)
            ObjectArena::give(k.kind, b, k.bytes);
    }
}

#if !defined(__SANITIZE_ADDRESS__)
TEST(ObjectArena, AGivenBackBlockIsTakenAgainByItsSizeOnly) {
    void* a = ObjectArena::take(ObjectArena::Components, 96);
    ObjectArena::give(ObjectArena::Components, a, 96);
    // Another size class, and the other arena, leave it where it is.
    void* other = ObjectArena::take(ObjectArena::Components, 160);
    void* node = ObjectArena::take(ObjectArena::Nodes, 96);
    EXPECT_NE(other, a);
    EXPECT_NE(node, a);
    EXPECT_EQ(ObjectArena::take(ObjectArena::Components, 90), a); // same class of 16 bytes
    ObjectArena::give(ObjectArena::Components, a, 96);
    ObjectArena::give(ObjectArena::Components, other, 160);
    ObjectArena::give(ObjectArena::Nodes, node, 96);
}

TEST(ObjectArena, ADestroyedNodesRoomGoesToTheNextNode) {
    World world;
    SceneNode& first = world.createNode("First");
    void* room = &first;
    world.destroy(first);
    world.frame(0);
    EXPECT_EQ(static_cast<void*>(&world.createNode("Second")), room);
}
#endif

} // namespace
} // namespace sk
