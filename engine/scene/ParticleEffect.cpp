#include "engine/scene/ParticleEffect.h"

#include "engine/core/SceneNode.h"

namespace sk {

void ParticleEffect::play(bool withChildren) {
    if (withChildren) {
        for (ParticleEffect* p : node().getComponentsInChildren<ParticleEffect>(true))
            p->play(false);
        return;
    }
    playing_ = true;
    age_ = 0;
    ++playCount_;
}

void ParticleEffect::stop(bool withChildren) {
    if (withChildren) {
        for (ParticleEffect* p : node().getComponentsInChildren<ParticleEffect>(true))
            p->stop(false);
        return;
    }
    playing_ = false;
}

void ParticleEffect::update(float deltaTime) {
    if (!playing_)
        return;
    age_ += deltaTime;
    if (age_ >= duration)
        playing_ = false;
}

} // namespace sk
