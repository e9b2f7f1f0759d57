#include "engine/physics/PhysicsWorld.h"

namespace sk {

PhysicsWorld::~PhysicsWorld() = default;
void PhysicsWorld::step() {}
void PhysicsWorld::onNodeDestroyed(const SceneNode&) {}

} // namespace sk
