#pragma once
// Spins the loading indicator about its own z axis.

#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/core/SceneNode.h"

#include <cstdint>

namespace sk {

class KvLoadingCircle : public Component {
  public:
    Ref<SceneNode> rectComponent;
    // Degrees per second.
    float rotateSpeed = 200;
    // +1 or -1.
    int32_t rotateDirection = 1;

    void onStart() override;
    void update(float dt) override;
};

} // namespace sk
