#include "common/KVCatch.h"

#include "engine/physics/Collision.h"
#include "engine/physics/TriggerVolume.h"

namespace sk {

void KVCatch::open() {
    node().setActive(true);
}

void KVCatch::close() {
    node().setActive(false);
}

KVCatch* KVCatch::of(const TriggerVolume& other) {
    return other.node().getComponent<KVCatch>();
}

KVCatch* KVCatch::of(const SceneNode& node) {
    return node.getComponent<KVCatch>();
}

namespace {
EnumCatchType roleOf(const KVCatch* other) {
    return other ? other->catchType : EnumCatchType::Blank;
}
} // namespace

void KVCatch::onTriggerEnter(TriggerVolume& other) {
    catchTypeOther = EnumCatchType::Blank;
    catchTypeOther = roleOf(of(other));
    // The receiver may destroy things; hold it weakly and look once.
    if (KV_CatchReceiver* receiver = catchReceiver.get(); receiver && !receiver->isDestroyed())
        receiver->onCatchEnter(*this, other, catchType, catchTypeOther);
}

void KVCatch::onTriggerExit(TriggerVolume& other) {
    catchTypeOther = EnumCatchType::Blank;
    catchTypeOther = roleOf(of(other));
    if (KV_CatchReceiver* receiver = catchReceiver.get(); receiver && !receiver->isDestroyed())
        receiver->onCatchExit(other, catchType, catchTypeOther);
}

void KVCatch::onCollisionEnter(const Collision& collision) {
    catchTypeOther = EnumCatchType::Blank;
    if (SceneNode* other = collision.other.get())
        catchTypeOther = roleOf(of(*other));
    if (KV_CatchReceiver* receiver = catchReceiver.get(); receiver && !receiver->isDestroyed())
        receiver->onCatchCollision(collision, catchType, catchTypeOther);
}

void KVCatch::onParticleCollision(SceneNode& other) {
    catchTypeOther = EnumCatchType::Blank;
    catchTypeOther = roleOf(of(other));
    if (KV_CatchReceiver* receiver = catchReceiver.get(); receiver && !receiver->isDestroyed())
        receiver->onCatchParticleCollision(other, catchType, catchTypeOther);
}

void KVCatch::onParticleTrigger() {
    catchTypeOther = EnumCatchType::Blank;
    if (KV_CatchReceiver* receiver = catchReceiver.get(); receiver && !receiver->isDestroyed())
        receiver->onCatchParticleTrigger(nullptr, catchType, EnumCatchType::Blank);
}

} // namespace sk
