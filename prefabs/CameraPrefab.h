#pragma once
// The main camera node: engine Camera, the camera rig (KVCamera) and the screen fit (CameraFitter).

namespace sk {

class World;
class SceneNode;

class CameraPrefab {
  public:
    static constexpr const char* nodeName = "Main Camera";
    // Builds the camera node under `parent` (null: top level) and makes it the world's main camera.
    static SceneNode& build(World& world, SceneNode* parent = nullptr);
};

} // namespace sk
