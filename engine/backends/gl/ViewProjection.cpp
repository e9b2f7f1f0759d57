#include "engine/backends/gl/ViewProjection.h"

#include "engine/core/SceneNode.h"
#include "engine/scene/Camera.h"

namespace sk {

ViewProjection ViewProjection::of(const Camera& camera) {
    ViewProjection vp;
    const Quat rotation = camera.node().rotation();
    vp.position = camera.node().position();
    vp.right = rotation * Vec3(1, 0, 0);
    vp.up = rotation * Vec3(0, 1, 0);
    vp.forward = rotation * Vec3(0, 0, 1);
    // The camera's own matrices, so that what is drawn lines up with its screen points and rays.
    vp.view = camera.viewMatrix();
    vp.projection = camera.projectionMatrix();
    vp.viewProjection = vp.projection * vp.view;
    return vp;
}

} // namespace sk
