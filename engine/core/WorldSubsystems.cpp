// The one place in the core that names the engine's own subsystems: the world is the hub that holds
// them; they reach it back only through their own .cpp files.
#include "engine/core/World.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/tween/TweenManager.h"
#include "engine/ui/UIEventSystem.h"

namespace sk {

void World::addEngineSubsystems() {
    // In the order they run at each point of the frame: contacts are delivered after each fixed step,
    // pointer events before the updates, tweens at the end of the frame.
    auto physics = std::make_unique<PhysicsWorld>(*this);
    auto ui = std::make_unique<UIEventSystem>(*this);
    auto tweens = std::make_unique<TweenManager>(*this);
    physics_ = physics.get();
    ui_ = ui.get();
    tweens_ = tweens.get();
    addSubsystem(std::move(physics));
    addSubsystem(std::move(ui));
    addSubsystem(std::move(tweens));
}

// A frozen world's frame: the UI takes the touches (the panel holding the world still has buttons),
// nothing else runs.
void World::frozenFrame() {
    ui_->onBeforeUpdate(0);
    flushDestroyed();
    input_.endFrame();
}

} // namespace sk
