#pragma once
// The whole game on its busiest level (definition 6) with every stall and spot open, and a player who
// keeps sending the waiting customers to free stalls: the scene the frame budget is measured on.

#include "engine/core/World.h"
#include "engine/services/PlatformServices.h"

#include <cstdint>
#include <memory>

namespace sk {

class LevelPC;

class BusiestLevel {
  public:
    static constexpr int definition = 6;

    explicit BusiestLevel(uint64_t seed = 1);
    // Another copy of the level in `world`, which the caller keeps and runs (the scaling benchmark puts
    // several in one world); the world's random seed is left as it is. The copy's scene stands at
    // `offset`: copies in one place would walk into each other's stalls and exit, and play as one.
    explicit BusiestLevel(World& world, Vec3 offset = Vec3(0));
    BusiestLevel(const BusiestLevel&) = delete;
    BusiestLevel& operator=(const BusiestLevel&) = delete;

    World& world() { return world_; }
    // Null only when the level could not be built.
    LevelPC* level() const;
    // The player's taps: every customer ready on a spot is sent to the first free stall that takes it.
    // Runs between frames, as taps arrive before the frame that handles them.
    void play();
    // Customers alive in the level now.
    size_t customerCount() const;

  private:
    // Builds the scene in world_ and opens the busiest level.
    void build(Vec3 offset);

    std::unique_ptr<World> ownWorld_;
    World& world_;
    PlatformServices services_;
    SceneNode* root_ = nullptr;
};

} // namespace sk
