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
    if (!tween || tween->registered_ || tween->nested_ || !tween->isActive())
        return;
    tween->registered_ = true;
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

void TweenManager::killTarget(const SceneNode& node) {
    for (size_t i = 0; i < tweens_.size(); ++i) {
        const TweenPtr t = tweens_[i];
        if (t->isActive() && !t->nested_)
            t->killByTarget(node);
    }
}

void TweenManager::killTarget(const Material& material) {
    for (size_t i = 0; i < tweens_.size(); ++i) {
        const TweenPtr t = tweens_[i];
        if (t->isActive() && !t->nested_)
            t->killByMaterial(material);
    }
}

size_t TweenManager::activeCount() const {
    return size_t(std::count_if(tweens_.begin(), tweens_.end(),
                                [](const TweenPtr& t) { return t->isActive() && !t->nested_; }));
}

} // namespace sk
