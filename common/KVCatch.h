#pragma once
// One contact volume's role: passes the volume's events, with the roles of both sides, to its receiver.

#include "common/EnumCatchType.h"
#include "common/KV_CatchReceiver.h"
#include "engine/core/Component.h"
#include "engine/core/Ref.h"

#include <cstdint>

namespace sk {

class KVCatch : public Component {
  public:
    EnumCatchType catchType = EnumCatchType::Blank;
    // The other body's role in the latest event; kept between events.
    EnumCatchType catchTypeOther = EnumCatchType::Blank;
    Ref<KV_CatchReceiver> catchReceiver;
    // Nothing in the game reads it.
    int32_t catchIndex = 0;

    // Activates the volume's node, so it reports contacts again.
    void open();
    // Deactivates the volume's node, so it reports nothing.
    void close();

    // The KVCatch on the node of `other`, if any.
    static KVCatch* of(const TriggerVolume& other);
    static KVCatch* of(const SceneNode& node);

    void onTriggerEnter(TriggerVolume& other) override;
    void onTriggerExit(TriggerVolume& other) override;
    void onCollisionEnter(const Collision& collision) override;
    void onParticleCollision(SceneNode& other) override;
    void onParticleTrigger() override;
};

} // namespace sk
