#include "prefabs/GameScene.h"

#include "engine/core/World.h"
#include "engine/services/PlatformServices.h"

namespace sk {

// Placeholder until the game's own scene lands: an empty root, so the programs build and run.
SceneNode& buildGameScene(World& world, PlatformServices&) {
    return world.createNode("Game");
}

} // namespace sk
