#pragma once
// A perspective camera on a node: projection, world point to screen pixels, screen point to ray.

#include "engine/core/Component.h"

namespace sk {

class Camera : public Component {
  public:
    float fieldOfView = 60.0f; // vertical, degrees
    float nearClip = 0.3f;
    float farClip = 1000.0f;
};

} // namespace sk
