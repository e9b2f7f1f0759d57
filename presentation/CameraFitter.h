#pragma once
// Camera framing: places a camera above a node so it fits in view, keeps the level's width on screen
// whatever the shape of a portrait screen, and, given the content of the area in view, aims the lens
// so that content fills the screen's play area on any shape.

#include "engine/core/Component.h"
#include "engine/core/Math.h"
#include "engine/core/Ref.h"
#include "engine/core/SceneNode.h"
#include "engine/scene/Bounds.h"
#include "engine/ui/ScreenRect.h"

#include <optional>
#include <vector>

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

    // What the content rule sets on a camera: the vertical field of view and the lens shift.
    struct Lens {
        float fieldOfView = referenceFieldOfView;
        Vec2 shift{0};
    };
    // The content rule. The lens that shows every point of `points` inside `frame` (pixels of a screen
    // of `screenSize`, origin bottom left) as large as it can, centred there, seen from `position`
    // turned by `eulerDegrees`. The pose is left as it is; only the lens aims. Where the frame is
    // taller than the content needs, the content sits at its bottom (the player's side of the room)
    // and the rest shows what lies beyond. Nothing when no point lies in front of the camera or the
    // frame has no area.
    static std::optional<Lens> lensForContent(Vec2 screenSize, const ScreenRect& frame, Vec3 position,
                                              Vec3 eulerDegrees, const std::vector<Vec3>& points);
    // Sets the lens (nothing: the width rule and a centred lens).
    static void applyLens(Camera& camera, const std::optional<Lens>& lens);

    // The lens the fitter keeps the camera at from now on; nothing goes back to the width rule. A
    // new lens is reached smoothly over `blendSeconds` (the camera is usually moving to a new area).
    void setFrame(std::optional<Lens> lens, float blendSeconds = 0);
    const std::optional<Lens>& frame() const { return target_; }

  private:
    std::optional<Lens> target_;
    Lens shown_;
    float blendLeft_ = 0;
};

} // namespace sk
