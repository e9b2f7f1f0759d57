#pragma once
// A solid collision as one side hears it: the node on the other side and where the two met.

#include "engine/core/Math.h"
#include "engine/core/Ref.h"
#include "engine/core/SceneNode.h"

namespace sk {

struct Collision {
    Ref<SceneNode> other;
    // World space.
    Vec3 point{0};
};

} // namespace sk
