#pragma once
// The owner of contact volumes: hears their events with the roles of both sides and acts on the ones
// it cares about.

#include "common/EnumCatchType.h"
#include "engine/core/Component.h"

namespace sk {

class KVCatch;
class SceneNode;
class TriggerVolume;
struct Collision;

class KV_CatchReceiver : public Component {
  public:
    // Another body entered the trigger volume `kvCatch`.
    virtual void onCatchEnter(KVCatch& /*kvCatch*/, TriggerVolume& /*other*/, EnumCatchType /*catchType*/,
                              EnumCatchType /*catchTypeOther*/) {}
    // Another body left one of this receiver's trigger volumes.
    virtual void onCatchExit(TriggerVolume& /*other*/, EnumCatchType /*catchType*/,
                             EnumCatchType /*catchTypeOther*/) {}
    // A solid collision began.
    virtual void onCatchCollision(const Collision& /*collision*/, EnumCatchType /*catchType*/,
                                  EnumCatchType /*catchTypeOther*/) {}
    // A particle collision involved the volume's node.
    virtual void onCatchParticleCollision(SceneNode& /*other*/, EnumCatchType /*catchType*/,
                                          EnumCatchType /*catchTypeOther*/) {}
    // A particle trigger event on the volume's node; there is no other node.
    virtual void onCatchParticleTrigger(SceneNode* /*other*/, EnumCatchType /*catchType*/,
                                        EnumCatchType /*catchTypeOther*/) {}

  protected:
    KV_CatchReceiver() = default;
};

} // namespace sk
