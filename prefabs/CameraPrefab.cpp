#include "prefabs/CameraPrefab.h"

#include "engine/core/World.h"
#include "engine/scene/Camera.h"
#include "prefabs/CameraFramer.h"
#include "presentation/CameraFitter.h"
#include "presentation/KVCamera.h"

namespace sk {

SceneNode& CameraPrefab::build(World& world, SceneNode* parent) {
    SceneNode& node = world.createNode(nodeName, parent);
    // Looking down on the floor from behind the waiting area; the level moves it to its areas.
    node.setPosition(Vec3(0, 9.5f, -6.5f));
    node.setEulerAngles(Vec3(50, 0, 0));
    auto& camera = node.addComponent<Camera>();
    camera.fieldOfView = CameraFitter::referenceFieldOfView;
    world.setMainCamera(&camera);
    node.addComponent<KVCamera>();
    auto& fitter = node.addComponent<CameraFitter>();
    fitter.came = camera;
    CameraFitter::fitToScreen(camera);
    node.addComponent<CameraFramer>();
    return node;
}

} // namespace sk
