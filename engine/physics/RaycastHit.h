#pragma once
// One volume a ray passed through: which, on what node, and where the ray first met it.

#include "engine/core/Math.h"
#include "engine/core/Ref.h"
#include "engine/core/SceneNode.h"

#include <string>

namespace sk {

class TriggerVolume;

struct RaycastHit {
    Ref<TriggerVolume> volume;
    Ref<SceneNode> node;
    // The node's tag at the time of the cast.
    std::string tag;
    // World units from the ray's origin to `point`; 0 when the origin lies inside the volume.
    float distance = 0;
    Vec3 point{0};
};

} // namespace sk
