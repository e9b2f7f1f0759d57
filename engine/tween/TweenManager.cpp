#include "engine/tween/TweenManager.h"

#include <algorithm>

namespace sk {

TweenManager::~TweenManager() {
    // Let go of the callbacks while the world (which they may reach when destroyed) still exists.
    auto tweens = std::move(tweens_);
    tweens_.clear();
    for (const TweenPtr& t : tweens)
        t->kill();
}

void TweenManager::add(const TweenPtr& tween) {
    if (!tween || tween->manager_ || tween->nested_ || !tween->isActive())
        return;
    tween->manager_ = this;
    tweens_.push_back(tween);
}

void TweenManager::update(float deltaTime) {
    const double dt = deltaTime > 0 ? deltaTime : 0;
    // Only the tweens present now: those added by completions wait for the next frame.
    const size_t count = tweens_.size();
    for (size_t i = 0; i < count; ++i) {
        // The list keeps the tween alive until the erase below, even if the vector grows meanwhile.
        Tween* t = tweens_[i].get();
        if (t->isActive() && !t->nested_)
            t->advance(dt);
    }
    std::erase_if(tweens_, [](const TweenPtr& t) { return !t->isActive() || t->nested_; });
}

// Kills, one at a time, the tweens tied to one node or material that `manager` runs. Ending one may cut
// other ties of the list (a sequence ends its contents, a released callback may drop tweens), so each
// kill starts the walk over; a killed tween leaves the list, or, when it is in its own step, stops
// counting as running.
template <class Link, class Owner, class Next>
void TweenManager::killLinked(const Owner& owner, Next next) {
    for (;;) {
        Tween* found = nullptr;
        for (Link* link = Link::firstOn(owner); link && !found; link = next(*link))
            if (Tween* t = Tween::fromLink(*link); t && t->runBy(*this))
                found = t;
        if (!found)
            return;
        // Its release may drop what holds it.
        const TweenPtr keep = found->weak_from_this().lock();
        found->kill();
    }
}

void TweenManager::killTarget(const SceneNode& node) {
    // Every running tween on the node is tied to it, nested ones included: a sequence belonging to the
    // node ends whole, one belonging elsewhere loses only its contents on the node.
    killLinked<NodeLink>(node, [](NodeLink& l) { return l.nextOnNode(); });
}

void TweenManager::killTarget(const Material& material) {
    killLinked<MaterialLink>(material, [](MaterialLink& l) { return l.nextOnMaterial(); });
}

size_t TweenManager::activeCount() const {
    return size_t(std::count_if(tweens_.begin(), tweens_.end(),
                                [](const TweenPtr& t) { return t->isActive() && !t->nested_; }));
}

} // namespace sk
