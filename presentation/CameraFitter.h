#pragma once
// Camera framing: places a camera above a node so it fits in view, and keeps the level's width on
// screen whatever the shape of a portrait screen.

#include "engine/core/Component.h"
#include "engine/core/Math.h"
#include "engine/core/Ref.h"
#include "engine/core/SceneNode.h"
#include "engine/scene/Bounds.h"

namespace sk {

class Camera;
class World;

class CameraFitter : public Component {
  public:
    Ref<Camera> came;
    // Nothing in the game reads it.
    Ref<SceneNode> FitObject;

    // Takes the camera on its own node (else the world's main camera) and fits it to the screen.
    void onStart() override;
    // Follows the screen's shape as it changes (window resized, phone turned).
    void update(float dt) override;

    static Bounds GetBoundsWithChildren(SceneNode& node);
    // Nothing in the game calls it.
    static void FocusOn(Camera& camera, SceneNode& focusedObject, float marginPercentage);

    // The width rule. Levels are laid out for the 1080 x 1920 reference screen with a vertical field
    // of view of `referenceFieldOfView`; a narrower screen widens the vertical field of view so the
    // same horizontal extent stays in view, a wider one keeps the reference (it shows more at the
    // sides, never less above and below).
    static constexpr float referenceFieldOfView = 60.0f;
    static constexpr float referenceAspect = 1080.0f / 1920.0f;
    // The vertical field of view (degrees) the game uses on a screen of `screenSize` pixels.
    static float fieldOfViewForScreen(Vec2 screenSize);
    // Sets the camera's field of view for the world's current viewport.
    static void fitToScreen(Camera& camera);
    // The camera exactly as the game sets it for a screen and a camera pose: the world's viewport
    // becomes `screenSize`, the camera's node takes the world position and Euler angles, and the field
    // of view follows the width rule. For tools that measure what a player sees.
    static void applyScreen(Camera& camera, Vec2 screenSize, Vec3 position, Vec3 eulerDegrees);
};

} // namespace sk
