#include "presentation/CameraFitter.h"

#include "engine/core/World.h"
#include "engine/scene/Camera.h"
#include "engine/scene/MeshRenderer.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace sk {

namespace {

constexpr float degToRad = 0.017453292f;

// The node's own renderers, then those of its active descendants, depth first.
void collectRenderers(const SceneNode& node, std::vector<const MeshRenderer*>& out) {
    // Only children are tested for being active, so the node the search starts from counts even
    // when it is switched off. An inactive child hides its whole subtree.
    for (const auto& c : node.components())
        if (const auto* r = dynamic_cast<const MeshRenderer*>(c.get()); r && !r->isDestroyed())
            out.push_back(r);
    for (const auto& child : node.children())
        if (child->activeSelf() && !child->isDestroyed())
            collectRenderers(*child, out);
}

Bounds encapsulate(const Bounds& a, const Bounds& b) {
    const Vec3 lo = glm::min(a.min(), b.min());
    const Vec3 hi = glm::max(a.max(), b.max());
    // Bounds hold a centre and half sizes: spans of -1 to 1 and 2 to 4 join to -1 to 4, stored as
    // 1.5 and 2.5.
    return Bounds{(lo + hi) * 0.5f, (hi - lo) * 0.5f};
}

} // namespace

void CameraFitter::onStart() {
    came = node().getComponent<Camera>();
    // The node's own camera wins over the main one. If neither exists, came stays empty and the
    // updates do nothing, as the search is not repeated.
    if (!came)
        came = world().mainCamera();
    if (Camera* camera = came.get())
        fitToScreen(*camera);
}

void CameraFitter::update(float dt) {
    Camera* camera = came.get();
    if (!camera)
        return;
    if (!target_) {
        fitToScreen(*camera);
        camera->lensShift = Vec2(0);
        return;
    }
    if (blendLeft_ > dt && dt > 0) {
        const float k = dt / blendLeft_;
        // Blended in the lens's scale (1 / tan of half the field of view) rather than its angle: a point's
        // place on screen is linear in that scale and in the shift, so what both lenses show stays shown.
        const float from = 1 / std::tan(shown_.fieldOfView * 0.5f * degToRad),
                    to = 1 / std::tan(target_->fieldOfView * 0.5f * degToRad);
        shown_.fieldOfView = 2 * std::atan(1 / (from + (to - from) * k)) / degToRad;
        shown_.shift += (target_->shift - shown_.shift) * k;
        blendLeft_ -= dt;
    } else {
        shown_ = *target_;
        blendLeft_ = 0;
    }
    applyLens(*camera, shown_);
}

void CameraFitter::setFrame(std::optional<Lens> lens, float blendSeconds) {
    if (lens && !target_) {
        // Blend from what the width rule shows now.
        const Camera* camera = came.get();
        shown_ =
            Lens{camera ? camera->fieldOfView : referenceFieldOfView, camera ? camera->lensShift : Vec2(0)};
    }
    target_ = lens;
    blendLeft_ = lens && std::isfinite(blendSeconds) ? std::max(blendSeconds, 0.0f) : 0;
}

Bounds CameraFitter::GetBoundsWithChildren(SceneNode& node) {
    std::vector<const MeshRenderer*> renderers;
    collectRenderers(node, renderers);
    if (renderers.empty())
        return Bounds{};
    // Starts from a real box and not an empty one, which would pull the world's origin into the
    // result.
    Bounds box = renderers.front()->worldBounds();
    for (size_t i = 1; i < renderers.size(); ++i)
        if (renderers[i]->enabled())
            box = encapsulate(box, renderers[i]->worldBounds());
    return box;
}

void CameraFitter::FocusOn(Camera& camera, SceneNode& focusedObject, float marginPercentage) {
    const Bounds box = GetBoundsWithChildren(focusedObject);
    const Vec3 c = box.center;
    const Vec3 m = box.max();
    const float f = camera.fieldOfView;
    const float a = camera.aspect();
    // The margin is a factor: 1 adds nothing. With a half depth of 3, a margin of 1.1 and a field
    // of view of 60 degrees, this is 3.3 / 0.577, about 5.7.
    const float dV = (m.z - c.z) * marginPercentage / std::tan(f * 0.5f * degToRad);
    const float dH =
        glm::length(Vec3(m.x - c.x, c.y - m.y, m.z - c.z)) * marginPercentage / std::tan(f * a * degToRad);
    SceneNode& cameraNode = camera.node();
    cameraNode.setPosition(Vec3(c.x, c.y + std::max(dH, dV), c.z));
    cameraNode.lookAt(c);
}

float CameraFitter::fieldOfViewForScreen(Vec2 screenSize) {
    // Written as !(x > 0) so that NaN is caught along with zero and negative sizes; such a screen
    // gets the reference view.
    if (!(screenSize.x > 0) || !(screenSize.y > 0) || !std::isfinite(screenSize.x) ||
        !std::isfinite(screenSize.y))
        return referenceFieldOfView;
    const float aspect = screenSize.x / screenSize.y;
    if (aspect >= referenceAspect)
        return referenceFieldOfView;
    // Same horizontal half-extent at unit depth as the reference screen: tan(h/2) = tan(v/2) * aspect.
    const float halfWidth = std::tan(referenceFieldOfView * 0.5f * degToRad) * referenceAspect;
    // Narrower screens get a taller view so that nothing is lost at the sides. At half the
    // reference aspect the tangent doubles, not the angle: 60 degrees would become about 98.
    return 2.0f * std::atan(halfWidth / aspect) / degToRad;
}

void CameraFitter::fitToScreen(Camera& camera) {
    camera.fieldOfView = fieldOfViewForScreen(camera.world().viewportSize());
}

std::optional<CameraFitter::Lens> CameraFitter::lensForContent(Vec2 screenSize, const ScreenRect& frame,
                                                               Vec3 position, Vec3 eulerDegrees,
                                                               const std::vector<Vec3>& points) {
    if (!(screenSize.x > 0) || !(screenSize.y > 0) || !std::isfinite(screenSize.x) ||
        !std::isfinite(screenSize.y))
        return std::nullopt;
    // The frame in normalized device units.
    const Vec2 lo = frame.min / screenSize * 2.0f - Vec2(1), hi = frame.max / screenSize * 2.0f - Vec2(1);
    if (!(hi.x > lo.x) || !(hi.y > lo.y))
        return std::nullopt;
    // Each point's direction from the camera as x / z and y / z of the view space.
    const Quat toView = glm::inverse(quatFromEuler(eulerDegrees));
    Vec2 dirMin(INFINITY), dirMax(-INFINITY);
    for (Vec3 p : points) {
        const Vec3 v = toView * (p - position);
        if (!(v.z > 0.3f) || !std::isfinite(v.x) || !std::isfinite(v.y))
            continue;
        const Vec2 d(v.x / v.z, v.y / v.z);
        dirMin = glm::min(dirMin, d);
        dirMax = glm::max(dirMax, d);
    }
    if (!(dirMax.x >= dirMin.x))
        return std::nullopt;
    const float aspect = screenSize.x / screenSize.y;
    // The smallest half height at unit depth that holds the spread across and along the frame.
    float half =
        std::max((dirMax.x - dirMin.x) / (aspect * (hi.x - lo.x)), (dirMax.y - dirMin.y) / (hi.y - lo.y));
    // Bounded so that a single point or a vast spread still gives a usable lens.
    constexpr float minFov = 20.0f, maxFov = 110.0f;
    const float fov = std::clamp(2.0f * std::atan(half) / degToRad, minFov, maxFov);
    half = std::tan(fov * 0.5f * degToRad);
    const float centre = (dirMin.x + dirMax.x) * 0.5f;
    const Vec2 shift((lo.x + hi.x) * 0.5f - centre / (half * aspect), lo.y - dirMin.y / half);
    return Lens{fov, shift};
}

void CameraFitter::applyLens(Camera& camera, const std::optional<Lens>& lens) {
    if (lens) {
        camera.fieldOfView = lens->fieldOfView;
        camera.lensShift = lens->shift;
    } else {
        fitToScreen(camera);
        camera.lensShift = Vec2(0);
    }
}

void CameraFitter::applyScreen(Camera& camera, Vec2 screenSize, Vec3 position, Vec3 eulerDegrees) {
    camera.world().setViewportSize(screenSize);
    camera.node().setPosition(position);
    camera.node().setEulerAngles(eulerDegrees);
    fitToScreen(camera);
    camera.lensShift = Vec2(0);
}

} // namespace sk
