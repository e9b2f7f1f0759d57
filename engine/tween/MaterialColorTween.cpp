/*
 * Blends a material's colour from what it is when the tween starts to a given end, holding the
 * material weakly so the tween does not keep it alive.
 */
#include "engine/tween/MaterialColorTween.h"

#include "engine/scene/Material.h"

#include <algorithm>

namespace sk {

MaterialColorTween::MaterialColorTween(SceneNode& owner, const std::shared_ptr<Material>& material, Rgba to,
                                       float seconds)
    : Tween(seconds), material_(material), to_(to) {
    setTarget(&owner);
    setMaterial(material);
}

void MaterialColorTween::start() {
    if (auto m = material_.lock())
        from_ = m->color;
}

void MaterialColorTween::render(double time) {
    auto m = material_.lock();
    if (!m)
        return;
    const double duration = exactDuration();
    const float t = ease(float(duration > 0 ? std::clamp(time / duration, 0.0, 1.0) : 1.0));
    // The end colour is assigned as it is, free of rounding.
    m->color = t >= 1 ? to_ : Rgba(glm::mix(from_, to_, t));
}

} // namespace sk
