#include "engine/physics/TriggerVolume.h"

#include "engine/core/World.h"
#include "engine/physics/PhysicsWorld.h"

namespace sk {

void TriggerVolume::onCreate() {
    world().physics().add(*this);
}

void TriggerVolume::onDestroy() {
    world().physics().remove(*this);
}

} // namespace sk
