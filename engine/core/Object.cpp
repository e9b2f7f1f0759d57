#include "engine/core/Object.h"

#include "engine/core/Check.h"

#include <atomic>

namespace sk {

namespace {
// Ids only ever grow, across every world of the process (tests run many), so an id names one object.
std::atomic<ObjectId> nextId{1};
} // namespace

Object::Object() : id_(nextId++) {}

Object::Object(ObjectRegistry& registry) : id_(nextId++), registry_(&registry), handle_(registry.add(this)) {}

void Object::enroll(ObjectRegistry& registry) {
    SK_CHECK(!registry_, "an object was entered into a world twice");
    if (registry_)
        return;
    registry_ = &registry;
    handle_ = registry.add(this);
}

void Object::renew() {
    id_ = nextId++;
    if (registry_)
        handle_ = registry_->renew(handle_);
}

Object::~Object() {
    if (registry_)
        registry_->remove(handle_);
}

} // namespace sk
