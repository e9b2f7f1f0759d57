/*
 * Runs both builder steps in one call, so no frame falls between them.
 */
#include "prefabs/GameScene.h"

#include "prefabs/GameSceneBuilder.h"

namespace sk {

SceneNode& buildGameScene(World& world, PlatformServices& services) {
    GameSceneBuilder builder(world, services);
    builder.buildLoadingScreen();
    return builder.buildRest();
}

} // namespace sk
