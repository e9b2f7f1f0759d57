/*
 * Runs the burst's clock and passes collision and trigger events to components; nothing here moves
 * particles. play restarts the clock, update advances it until the duration is reached, and stop
 * ends it early. The calls with children go through the node and pass false, which keeps them from
 * recursing.
 */
#include "engine/scene/ParticleEffect.h"

#include "engine/core/Ref.h"
#include "engine/core/SceneNode.h"
#include "engine/scene/DrawableJournal.h"

namespace sk {

void ParticleEffect::onCreate() {
    DrawableJournal::record(*this);
}

void ParticleEffect::play(bool withChildren) {
    if (withChildren) {
        // Without a list: a stall's smoke plays at every visit.
        node().forEachComponentInChildren<ParticleEffect>([](ParticleEffect& p) { p.play(false); }, true);
        return;
    }
    playing_ = true;
    age_ = 0;
    // Counted even while already playing, so a restart can be told from the same burst going on.
    ++playCount_;
}

void ParticleEffect::stop(bool withChildren) {
    if (withChildren) {
        node().forEachComponentInChildren<ParticleEffect>([](ParticleEffect& p) { p.stop(false); }, true);
        return;
    }
    playing_ = false;
}

void ParticleEffect::reportCollision(SceneNode& other) {
    // Handlers may destroy either node, so both are looked up again before each callback.
    Ref<SceneNode> self(node());
    Ref<SceneNode> hit(other);
    node().sendToComponents([&](Component& c) {
        if (SceneNode* o = hit.get())
            c.onParticleCollision(*o);
    });
    SceneNode* o = hit.get();
    if (o && !o->isDestroyed())
        o->sendToComponents([&](Component& c) {
            if (SceneNode* s = self.get())
                c.onParticleCollision(*s);
        });
}

void ParticleEffect::reportTrigger() {
    node().sendToComponents([](Component& c) { c.onParticleTrigger(); });
}

std::unique_ptr<Component> ParticleEffect::clone() const {
    auto c = std::make_unique<ParticleEffect>();
    c->color = color;
    c->burstCount = burstCount;
    c->duration = duration;
    c->speed = speed;
    c->particleSize = particleSize;
    return c;
}

void ParticleEffect::update(float deltaTime) {
    if (!playing_)
        return;
    age_ += deltaTime;
    if (age_ >= duration)
        playing_ = false;
}

} // namespace sk
