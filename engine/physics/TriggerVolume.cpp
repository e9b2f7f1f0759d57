/*
 * Registers volumes with the physics world and remakes a world shape only when its inputs change.
 */
#include "engine/physics/TriggerVolume.h"

#include "engine/core/World.h"
#include "engine/physics/PhysicsWorld.h"

namespace sk {

void TriggerVolume::onCreate() {
    sleep_.volume = this;
    world().physics().add(*this);
}

void TriggerVolume::Sleep::linkedNodeActivated() {
    unlink();
    // Waking keeps the old order number, so contact order survives sleep.
    if (volume)
        volume->world().physics().wake(*volume);
}

void TriggerVolume::onDestroy() {
    world().physics().remove(*this);
}

const WorldShape& TriggerVolume::cachedWorldShape() const {
    // Called before the stamp test, unconditionally, because it also records the current settings.
    const bool same = settingsUnchanged();
    const uint64_t stamp = node().transformStamp();
    if (!same || stamp != shapeStamp_) {
        shape_ = worldShape();
        shapeStamp_ = stamp;
        ++shapeVersion_;
    }
    return shape_;
}

} // namespace sk
