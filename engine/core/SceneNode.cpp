#include "engine/core/SceneNode.h"

#include "engine/core/World.h"

#include <algorithm>
#include <cmath>

namespace sk {

World& Component::world() const {
    return node_->world();
}

bool Component::isActiveAndEnabled() const {
    return enabled_ && !isDestroyed() && node_->activeInHierarchy();
}

SceneNode::SceneNode(World& world, std::string name) : world_(&world), name_(std::move(name)) {}

SceneNode::~SceneNode() {
    // Children first, then components, so a component's node is valid while it goes.
    children_.clear();
    components_.clear();
}

bool SceneNode::activeInHierarchy() const {
    for (const SceneNode* n = this; n; n = n->parent_)
        if (!n->active_)
            return false;
    return true;
}

SceneNode* SceneNode::parent() const {
    // The world's hidden root has no parent itself; its children are the top level.
    return parent_ && parent_->parent_ ? parent_ : nullptr;
}

SceneNode* SceneNode::child(size_t index) const {
    return index < children_.size() ? children_[index].get() : nullptr;
}

SceneNode* SceneNode::find(std::string_view path) const {
    const SceneNode* current = this;
    while (!path.empty()) {
        const size_t slash = path.find('/');
        const std::string_view part = path.substr(0, slash);
        path = slash == std::string_view::npos ? std::string_view() : path.substr(slash + 1);
        if (part.empty())
            continue;
        const SceneNode* next = nullptr;
        for (const auto& c : current->children_)
            if (c->name_ == part && !c->isDestroyed()) {
                next = c.get();
                break;
            }
        if (!next)
            return nullptr;
        current = next;
    }
    return const_cast<SceneNode*>(current);
}

int SceneNode::siblingIndex() const {
    if (!parent_)
        return 0;
    const auto& siblings = parent_->children_;
    for (size_t i = 0; i < siblings.size(); ++i)
        if (siblings[i].get() == this)
            return int(i);
    return 0;
}

void SceneNode::setSiblingIndex(size_t index) {
    if (!parent_)
        return;
    auto& siblings = parent_->children_;
    const size_t from = size_t(siblingIndex());
    index = std::min(index, siblings.size() - 1);
    auto self = std::move(siblings[from]);
    siblings.erase(siblings.begin() + long(from));
    siblings.insert(siblings.begin() + long(index), std::move(self));
}

bool SceneNode::isChildOf(const SceneNode& ancestor) const {
    for (const SceneNode* n = parent_; n; n = n->parent_)
        if (n == &ancestor)
            return true;
    return false;
}

void SceneNode::setParent(SceneNode* newParent, bool keepWorld) {
    SceneNode* target = newParent ? newParent : world_->root_.get();
    if (target == this || target->isChildOf(*this) || !parent_)
        return; // a node cannot move under itself; the hidden root never moves
    const Vec3 worldPos = position();
    const Quat worldRot = rotation();
    const Vec3 worldScale = lossyScale();

    auto& siblings = parent_->children_;
    auto it = std::find_if(siblings.begin(), siblings.end(), [&](const auto& c) { return c.get() == this; });
    std::unique_ptr<SceneNode> self = std::move(*it);
    siblings.erase(it);
    target->children_.push_back(std::move(self));
    parent_ = target;

    if (keepWorld) {
        setPosition(worldPos);
        setRotation(worldRot);
        const Vec3 ps = parent() ? parent()->lossyScale() : Vec3(1);
        localScale_ = Vec3(ps.x != 0 ? worldScale.x / ps.x : 0, ps.y != 0 ? worldScale.y / ps.y : 0,
                           ps.z != 0 ? worldScale.z / ps.z : 0);
    }
}

Mat4 SceneNode::localMatrix() const {
    Mat4 m = glm::mat4_cast(localRotation_);
    m[0] *= localScale_.x;
    m[1] *= localScale_.y;
    m[2] *= localScale_.z;
    m[3] = Vec4(localPosition_, 1);
    return m;
}

Mat4 SceneNode::localToWorld() const {
    const SceneNode* p = parent();
    return p ? p->localToWorld() * localMatrix() : localMatrix();
}

Vec3 SceneNode::position() const {
    const SceneNode* p = parent();
    return p ? p->transformPoint(localPosition_) : localPosition_;
}

void SceneNode::setPosition(Vec3 world) {
    const SceneNode* p = parent();
    localPosition_ = p ? p->inverseTransformPoint(world) : world;
}

Quat SceneNode::rotation() const {
    const SceneNode* p = parent();
    return p ? glm::normalize(p->rotation() * localRotation_) : localRotation_;
}

void SceneNode::setRotation(Quat world) {
    const SceneNode* p = parent();
    localRotation_ = glm::normalize(p ? glm::inverse(p->rotation()) * world : world);
}

Vec3 SceneNode::lossyScale() const {
    const SceneNode* p = parent();
    return p ? p->lossyScale() * localScale_ : localScale_;
}

void SceneNode::lookAt(Vec3 target, Vec3 worldUp) {
    const Vec3 f = target - position();
    if (!(glm::length(f) > 1e-12f))
        return;
    Vec3 up = worldUp;
    if (!(glm::length(glm::cross(glm::normalize(up), glm::normalize(f))) > 1e-6f)) {
        // Straight along the up axis: the old forward (or, when it already looked that way, the old
        // up) becomes the new up, which keeps the heading.
        up = std::abs(glm::dot(forward(), glm::normalize(f))) < 0.999f ? forward() : this->up();
    }
    setRotation(lookRotation(f, up));
}

void SceneNode::sendToComponents(const std::function<void(Component&)>& fn) const {
    std::vector<Ref<Component>> listeners;
    listeners.reserve(components_.size());
    for (const auto& c : components_)
        listeners.emplace_back(c.get());
    for (const Ref<Component>& ref : listeners) {
        Component* c = ref.get();
        if (c && c->isActiveAndEnabled())
            fn(*c);
    }
}

void SceneNode::attach(std::unique_ptr<Component> component) {
    Component& c = *component;
    c.node_ = this;
    components_.push_back(std::move(component));
    world_->registerComponent(c);
    c.onCreate();
}

} // namespace sk
