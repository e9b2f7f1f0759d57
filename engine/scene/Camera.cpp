#include "engine/scene/Camera.h"

#include "engine/core/SceneNode.h"
#include "engine/core/World.h"

#include <algorithm>
#include <cmath>

#include <glm/gtc/matrix_transform.hpp>

namespace sk {

namespace {

// Keeps a degenerate setting (zero or straight-angle field of view, near at 0) from producing NaNs.
float safeFieldOfView(float degrees) {
    return std::isfinite(degrees) ? std::clamp(degrees, 1e-3f, 179.9f) : 60.0f;
}

} // namespace

// The world's handle on its main camera, defined here so that the core needs no camera header.
Camera* World::mainCamera() const {
    return mainCamera_.get();
}
void World::setMainCamera(Camera* camera) {
    mainCamera_ = camera;
}

std::unique_ptr<Component> Camera::clone() const {
    auto c = std::make_unique<Camera>();
    c->fieldOfView = fieldOfView;
    c->nearClip = nearClip;
    c->farClip = farClip;
    c->lensShift = lensShift;
    return c;
}

void Camera::onCreate() {
    // The first camera created becomes the main one; later ones leave it in place.
    if (!world().mainCamera())
        world().setMainCamera(this);
}

Vec2 Camera::viewport() const {
    const Vec2 v = world().viewportSize();
    return (v.x > 0 && v.y > 0 && std::isfinite(v.x) && std::isfinite(v.y)) ? v : Vec2(1);
}

float Camera::aspect() const {
    const Vec2 v = viewport();
    return v.x / v.y;
}

Vec2 Camera::halfExtentAtUnitDepth() const {
    // The cache is keyed on the raw size and field of view, before either is corrected.
    const Vec2 v = world().viewportSize();
    if (halfKnown_ && sameBits(fieldOfView, halfForFieldOfView_) && sameBits(v, halfForViewport_))
        return half_;
    // At 90 degrees and 1600 by 900 pixels, the half height is tan 45° = 1 and the half width
    // 1.778.
    const float halfHeight = std::tan(glm::radians(safeFieldOfView(fieldOfView)) * 0.5f);
    half_ = Vec2(halfHeight * aspect(), halfHeight);
    halfForFieldOfView_ = fieldOfView;
    halfForViewport_ = v;
    halfKnown_ = true;
    return half_;
}

Mat4 Camera::viewMatrix() const {
    // Made from rotation and position alone, so the node's scale does not stretch the view.
    Mat4 pose = glm::mat4_cast(node().rotation());
    pose[3] = Vec4(node().position(), 1);
    return glm::inverse(pose);
}

Mat4 Camera::projectionMatrix() const {
    const float nearPlane = std::max(nearClip, 1e-6f);
    const float farPlane = std::max(farClip, nearPlane * 1.0001f);
    Mat4 m = glm::perspectiveLH_NO(glm::radians(safeFieldOfView(fieldOfView)), aspect(), nearPlane, farPlane);
    // Clip w is the view depth, so adding shift * depth to x and y moves the picture by the shift.
    m[2][0] += lensShift.x;
    m[2][1] += lensShift.y;
    return m;
}

Vec3 Camera::worldToScreenPoint(Vec3 world) const {
    const Vec3 view = glm::inverse(node().rotation()) * (world - node().position());
    // A point on the camera's own plane has no projection; nudge it so the answer stays finite.
    float depth = view.z;
    if (std::abs(depth) < 1e-6f)
        depth = std::copysign(1e-6f, depth);
    const Vec2 half = halfExtentAtUnitDepth();
    const Vec2 ndc = Vec2(view.x / (depth * half.x), view.y / (depth * half.y)) + lensShift;
    const Vec2 size = viewport();
    return Vec3((ndc.x + 1) * 0.5f * size.x, (ndc.y + 1) * 0.5f * size.y, view.z);
}

Ray Camera::screenPointToRay(Vec2 pixels) const {
    const Vec2 size = viewport();
    const Vec2 ndc = Vec2(pixels.x / size.x * 2 - 1, pixels.y / size.y * 2 - 1) - lensShift;
    const Vec2 half = halfExtentAtUnitDepth();
    const Vec3 viewDirection(ndc.x * half.x, ndc.y * half.y, 1);
    const Quat q = node().rotation();
    Ray ray;
    ray.origin = node().position() + q * (viewDirection * std::max(nearClip, 0.0f));
    ray.direction = glm::normalize(q * viewDirection);
    return ray;
}

} // namespace sk
