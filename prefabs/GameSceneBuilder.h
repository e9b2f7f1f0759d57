#pragma once
// The game scene built in two steps: what the loading screen's first frame draws, then the rest.

#include "engine/core/Ref.h"

namespace sk {

class World;
class SceneNode;
class ScreenLabelPlacement;
struct PlatformServices;

class GameSceneBuilder {
  public:
    // `services` must outlive the world.
    GameSceneBuilder(World& world, PlatformServices& services) : world_(world), services_(services) {}

    // The root node with the root controller and its components, the camera and the HUD's screens,
    // whose loading screen covers everything else: enough for a window to show its first frame. It
    // reads no service, so a program may fill the services (and attach them to the world) between the
    // two steps. No world frame may run before buildRest, which wires what the controllers read at
    // start-up.
    SceneNode& buildLoadingScreen();
    // Everything else (the bubble template and pictures, the label placement, sound, guide, services' nodes,
    // the room, the templates, the end effects), in the order a single build makes it; builds the loading
    // screen first when it is not there. The game's root.
    SceneNode& buildRest();

  private:
    World& world_;
    PlatformServices& services_;
    Ref<SceneNode> root_;
    Ref<SceneNode> hud_;
    // The world's label placement pass (the world owns it).
    const ScreenLabelPlacement* labels_ = nullptr;
};

} // namespace sk
