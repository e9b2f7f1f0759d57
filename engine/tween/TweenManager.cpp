#include "engine/tween/TweenManager.h"

namespace sk {

TweenManager::~TweenManager() = default;
void TweenManager::update(float) {}
void TweenManager::killTarget(const SceneNode&) {}
size_t TweenManager::activeCount() const { return 0; }

} // namespace sk
