#pragma once
// A perspective camera on a node: projection, world point to screen pixels, screen point to ray.

#include "engine/core/Component.h"
#include "engine/core/Math.h"
#include "engine/physics/Ray.h"

namespace sk {

// Spaces: the camera looks along its node's +z with y up, left-handed like the scene; the view space
// has x right, y up, z forward (the node's scale is ignored). The projection maps the view frustum to
// OpenGL clip space: x, y and z each -1..1 after the divide by w (near plane at z = -1, far at +1),
// w = the view-space depth. Screen pixels have their origin at the bottom left of the viewport
// (world().viewportSize()), x to the right, y up.
class Camera : public Component {
  public:
    float fieldOfView = 60.0f; // vertical, degrees
    float nearClip = 0.3f;
    float farClip = 1000.0f;
    // Moves the picture off the view's axis without turning the camera, in normalized device units
    // (1 moves it by half the viewport): the framing can aim at content without changing the pose.
    Vec2 lensShift{0};

    // Becomes the world's main camera when it has none.
    void onCreate() override;

    // Width over height of the viewport; 1 when the viewport has no area.
    float aspect() const;
    // World to view space: the inverse of the node's position and rotation.
    Mat4 viewMatrix() const;
    // View to clip space, with the vertical field of view and aspect().
    Mat4 projectionMatrix() const;

    // x, y: the point's pixel on screen (bottom-left origin); z: its distance in front of the camera
    // along the forward axis, in world units (negative behind the camera, where x and y mean nothing).
    Vec3 worldToScreenPoint(Vec3 world) const;
    // The ray from the near plane through the pixel, its direction normalized; the inverse of
    // worldToScreenPoint for points in front of the camera.
    Ray screenPointToRay(Vec2 pixels) const;

    std::unique_ptr<Component> clone() const override;

  private:
    // Half the view's height and width at one unit in front of the camera.
    Vec2 halfExtentAtUnitDepth() const;
    Vec2 viewport() const;

    // The half extent for the field of view and viewport it was last worked out for: bubbles are
    // projected every frame, and the tangent only changes with them.
    mutable float halfForFieldOfView_ = 0;
    mutable Vec2 halfForViewport_{0};
    mutable Vec2 half_{0};
    mutable bool halfKnown_ = false;
};

} // namespace sk
