#include "engine/core/SceneNode.h"

#include "engine/core/Check.h"
#include "engine/core/World.h"
#include "engine/physics/PhysicsWorld.h"

#include <algorithm>
#include <array>
#include <cmath>

namespace sk {

namespace {

// Shared by all nodes, so two nodes never carry the same stamp.
uint64_t nextTransformStamp = 1;

} // namespace

World& Component::world() const {
    return node_->world();
}

void Component::setEnabled(bool on) {
    const bool enabling = on && !enabled_;
    enabled_ = on;
    // One not attached yet is not waiting for its start in any world.
    if (enabling && node_) {
        node_->world().mayStart(*this);
        if (node_->staticVolumes_)
            node_->world().physics().staticVolumesChanged();
    }
}

bool Component::isActiveAndEnabled() const {
    return enabled_ && !isDestroyed() && node_->activeInHierarchy();
}

SceneNode::SceneNode(World& world, std::string name)
    : Object(world.objects_), name_(std::move(name)), transformStamp_(nextTransformStamp++), world_(&world) {}

SceneNode::~SceneNode() {
    // Children first, then components, so a component's node is valid while it goes.
    children_.clear();
    components_.clear();
    // Whatever is still tied to the node (a tween kept by the game) outlives it.
    while (links_)
        links_->unlink();
}

void SceneNode::setActive(bool active) {
    if (active == active_)
        return;
    active_ = active;
    refreshActive(parent_ ? parent_->activeInHierarchy_ : true);
}

void SceneNode::refreshActive(bool parentActive) {
    const bool now = parentActive && active_;
    if (now == activeInHierarchy_)
        return; // nothing below changes either
    activeInHierarchy_ = now;
    if (now) {
        world_->wake(*this);
        if (staticVolumes_)
            world_->physics().staticVolumesChanged();
    }
    for (auto& child : children_)
        child->refreshActive(now);
}

void SceneNode::transformChanged() {
    if (worldDirty_)
        return; // and so is everything below
    worldDirty_ = true;
    inverseDirty_ = true;
    transformStamp_ = nextTransformStamp++;
    if (parent_ && parent_->keptChildren_)
        --parent_->keptChildren_;
    if (staticVolumes_)
        world_->physics().staticVolumesChanged();
    // Each child still kept takes one off the count as it is marked; past the last child none is kept
    // (a count left over by a destroyed child is dropped there).
    size_t i = 0;
    for (; keptChildren_ && i < children_.size(); ++i)
        children_[i]->transformChanged();
    if (i == children_.size())
        keptChildren_ = 0;
}

void SceneNode::updateWorld() const {
    // Computed the same way as walking the chain from the top each time, so the values are identical.
    const SceneNode* p = parent();
    if (p) {
        const WorldTransform& up = p->cachedWorld();
        transform_.matrix = up.matrix * localMatrix();
        transform_.position = Vec3(up.matrix * Vec4(localPosition_, 1));
        transform_.rotation = glm::normalize(up.rotation * localRotation_);
        transform_.scale = up.scale * localScale_;
    } else {
        transform_.matrix = localMatrix();
        transform_.position = localPosition_;
        transform_.rotation = localRotation_;
        transform_.scale = localScale_;
    }
    worldDirty_ = false;
    if (parent_)
        ++parent_->keptChildren_;
}

Mat4 SceneNode::worldToLocal() const {
    const WorldTransform& w = cachedWorld();
    if (inverseDirty_) {
        inverse_ = glm::inverse(w.matrix);
        inverseDirty_ = false;
    }
    return inverse_;
}

void SceneNode::setLocalPosition(Vec3 p) {
    // Compared bit for bit: setting the same value again keeps the cache and the stamp, even for a
    // NaN, while 0 and -0 count as different.
    if (sameBits(p, localPosition_))
        return;
    localPosition_ = p;
    transformChanged();
}

void SceneNode::setLocalRotation(Quat q) {
    const Quat n = glm::normalize(q);
    if (sameBits(n, localRotation_))
        return;
    localRotation_ = n;
    transformChanged();
}

void SceneNode::setLocalScale(Vec3 s) {
    if (sameBits(s, localScale_))
        return;
    localScale_ = s;
    transformChanged();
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
        // Empty parts are skipped, so "a//b" and "/a/b/" find the same node as "a/b", and an empty
        // path gives this node.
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
    // The index is the final place, counted with the node taken out: of four siblings, moving 1 to
    // 3 inserts after the remaining three, and 9 is cut to 3.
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
    // Refused, loudly: a node cannot move under itself or its own subtree, and the hidden root never moves.
    const bool underItself = target == this || target->isChildOf(*this);
    SK_CHECK(!underItself, "SceneNode::setParent: a node cannot move under itself or its own descendant");
    SK_CHECK(parent_, "SceneNode::setParent: the world's root never moves");
    SK_CHECK(&target->world() == world_, "SceneNode::setParent: a node cannot move into another world");
    if (underItself || !parent_ || &target->world() != world_)
        return;
    const Vec3 worldPos = position();
    const Quat worldRot = rotation();
    const Vec3 worldScale = lossyScale();

    // Marked while still under the old parent, whose count of kept children it leaves.
    transformChanged();
    auto& siblings = parent_->children_;
    auto it = std::find_if(siblings.begin(), siblings.end(), [&](const auto& c) { return c.get() == this; });
    std::unique_ptr<SceneNode> self = std::move(*it);
    siblings.erase(it);
    target->children_.push_back(std::move(self));
    parent_ = target;
    transformChanged();
    refreshActive(target->activeInHierarchy_);

    if (keepWorld) {
        setPosition(worldPos);
        setRotation(worldRot);
        const Vec3 ps = parent() ? parent()->lossyScale() : Vec3(1);
        setLocalScale(Vec3(ps.x != 0 ? worldScale.x / ps.x : 0, ps.y != 0 ? worldScale.y / ps.y : 0,
                           ps.z != 0 ? worldScale.z / ps.z : 0));
    }
}

// Scaling the rotation's columns makes scale act first, then rotation, then translation:
// unrotated, with scale 2 and position 5 on x, a point at x = 1 lands at 7.
Mat4 SceneNode::localMatrix() const {
    Mat4 m = glm::mat4_cast(localRotation_);
    m[0] *= localScale_.x;
    m[1] *= localScale_.y;
    m[2] *= localScale_.z;
    m[3] = Vec4(localPosition_, 1);
    return m;
}

void SceneNode::setPosition(Vec3 world) {
    const SceneNode* p = parent();
    setLocalPosition(p ? p->inverseTransformPoint(world) : world);
}

void SceneNode::setRotation(Quat world) {
    const SceneNode* p = parent();
    setLocalRotation(p ? glm::inverse(p->rotation()) * world : world);
}

void SceneNode::lookAt(Vec3 target, Vec3 worldUp) {
    const Vec3 f = target - position();
    // Negated so that a NaN length returns too, not only a target at the node's own position.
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

// Since fn may add or remove components, it runs over a snapshot of Refs: one added meanwhile is
// not called, one destroyed resolves to null, and one disabled by an earlier call is skipped.
void SceneNode::sendToComponents(const std::function<void(Component&)>& fn) const {
    // The listeners as they are now. A node has a handful, which fit here without an allocation.
    constexpr size_t inlineCount = 16;
    std::array<Ref<Component>, inlineCount> inlineListeners;
    std::vector<Ref<Component>> moreListeners;
    const size_t count = components_.size();
    Ref<Component>* listeners = inlineListeners.data();
    if (count > inlineCount) {
        moreListeners.resize(count);
        listeners = moreListeners.data();
    }
    for (size_t i = 0; i < count; ++i)
        listeners[i] = Ref<Component>(components_[i].get());
    for (size_t i = 0; i < count; ++i) {
        Component* c = listeners[i].get();
        if (c && c->isActiveAndEnabled())
            fn(*c);
    }
}

void SceneNode::attach(std::unique_ptr<Component> component, uint8_t hooks) {
    Component& c = *component;
    // Made before it had a node, so it joins its world's registry here, before any Ref to it is taken.
    c.enroll(world_->objects_);
    c.node_ = this;
    c.hooks_ = hooks;
    components_.push_back(std::move(component));
    world_->registerComponent(c);
    c.onCreate();
}

} // namespace sk
