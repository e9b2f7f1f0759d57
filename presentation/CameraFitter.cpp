/*
 * Keeps a camera's vertical field of view suited to the shape of the screen, and can place a
 * camera above an object so that it fits the view. The component finds its camera once at the
 * start and refits it on each update, so a resized viewport is followed without any event. The fit
 * depends only on the screen's aspect ratio; position and heading change only in the calls that
 * ask for it.
 */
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

void CameraFitter::update(float) {
    if (Camera* camera = came.get())
        fitToScreen(*camera);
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

void CameraFitter::applyScreen(Camera& camera, Vec2 screenSize, Vec3 position, Vec3 eulerDegrees) {
    // Has to come before the fit, which reads the size back from the world.
    camera.world().setViewportSize(screenSize);
    camera.node().setPosition(position);
    camera.node().setEulerAngles(eulerDegrees);
    fitToScreen(camera);
}

} // namespace sk
