#include "engine/core/Object.h"

namespace sk {

namespace {
ObjectId nextId = 1;
}

Object::Object() : id_(nextId++), handle_(ObjectRegistry::instance().add(this)) {}

void Object::renew() {
    id_ = nextId++;
    handle_ = ObjectRegistry::instance().renew(handle_);
}

Object::~Object() {
    ObjectRegistry::instance().remove(handle_);
}

} // namespace sk
