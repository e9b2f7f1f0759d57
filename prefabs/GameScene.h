#pragma once
// The builder of the whole game scene.

namespace sk {

class World;
class SceneNode;
struct PlatformServices;

// Builds the whole game (root node with the root controller, HUD, camera, level templates) into
// `world`; start-up runs 0.1 s after. `services` must outlive the world.
SceneNode& buildGameScene(World& world, PlatformServices& services);

} // namespace sk
