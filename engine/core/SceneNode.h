#pragma once
// A node of the scene graph: name, tag, activity, children, a transform and attached components.

#include "engine/core/Component.h"
#include "engine/core/Math.h"
#include "engine/core/NodeLink.h"
#include "engine/core/Object.h"
#include "engine/core/ObjectArena.h"
#include "engine/core/Prefab.h"

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace sk {

class World;

class SceneNode final : public Object {
  public:
    ~SceneNode() override;
    // Made in the nodes' arena (ObjectArena.h): a world's nodes lie side by side in creation order.
    static void* operator new(std::size_t bytes) { return ObjectArena::take(ObjectArena::Nodes, bytes); }
    static void operator delete(void* block, std::size_t bytes) noexcept {
        ObjectArena::give(ObjectArena::Nodes, block, bytes);
    }

    World& world() const { return *world_; }

    const std::string& name() const { return name_; }
    void setName(std::string name) { name_ = std::move(name); }
    const std::string& tag() const { return tag_; }
    void setTag(std::string tag) { tag_ = std::move(tag); }
    bool compareTag(std::string_view tag) const { return tag_ == tag; }

    bool activeSelf() const { return active_; }
    // Active itself and every parent active. Kept up to date by setActive and setParent, so reading it
    // costs no walk to the top.
    bool activeInHierarchy() const { return activeInHierarchy_; }
    void setActive(bool active);

    // Null for a top-level node.
    SceneNode* parent() const;
    // Children by count and index (and children()) still list the ones marked for destruction until the
    // frame ends; lookups by name never find them.
    size_t childCount() const { return children_.size(); }
    // Null when out of range.
    SceneNode* child(size_t index) const;
    // A descendant by relative path of names ("Money/Video"), skipping nodes marked for destruction (a
    // replacement of the same name is found instead); null when any step is missing.
    SceneNode* find(std::string_view path) const;
    int siblingIndex() const;
    void setSiblingIndex(size_t index);
    // Moves this node under `parent` (null: top level), last among its children. With keepWorld the
    // world position, rotation and (as far as possible) scale stay as they were.
    void setParent(SceneNode* parent, bool keepWorld = true);
    bool isChildOf(const SceneNode& ancestor) const;

    // The local transform. Setting a value equal to the current one changes nothing (and bumps no stamp).
    Vec3 localPosition() const { return localPosition_; }
    void setLocalPosition(Vec3 p);
    Quat localRotation() const { return localRotation_; }
    void setLocalRotation(Quat q);
    Vec3 localEulerAngles() const { return eulerFromQuat(localRotation_); }
    void setLocalEulerAngles(Vec3 degrees) { setLocalRotation(quatFromEuler(degrees)); }
    Vec3 localScale() const { return localScale_; }
    void setLocalScale(Vec3 s);

    // World values are kept from one read to the next until this node's or a parent's transform changes
    // (or the node moves to another parent), so repeated reads cost no walk up the hierarchy.
    Vec3 position() const { return cachedWorld().position; }
    void setPosition(Vec3 world);
    Quat rotation() const { return cachedWorld().rotation; }
    void setRotation(Quat world);
    Vec3 eulerAngles() const { return eulerFromQuat(rotation()); }
    void setEulerAngles(Vec3 degrees) { setRotation(quatFromEuler(degrees)); }
    // The world scale, ignoring any shear from rotated parents.
    Vec3 lossyScale() const { return cachedWorld().scale; }

    Mat4 localMatrix() const;
    Mat4 localToWorld() const { return cachedWorld().matrix; }
    Mat4 worldToLocal() const;
    Vec3 transformPoint(Vec3 local) const { return Vec3(localToWorld() * Vec4(local, 1)); }
    Vec3 inverseTransformPoint(Vec3 world) const { return Vec3(worldToLocal() * Vec4(world, 1)); }
    // Changes whenever this node's world transform may have changed: a local transform of it or of a
    // parent was set, or it or a parent moved to another parent. What is computed from the world
    // transform (a volume's world shape) is kept for as long as the stamp stays the same.
    uint64_t transformStamp() const { return transformStamp_; }
    Vec3 forward() const { return rotation() * Vec3(0, 0, 1); }
    Vec3 right() const { return rotation() * Vec3(1, 0, 0); }
    Vec3 up() const { return rotation() * Vec3(0, 1, 0); }
    // Turns the node so its forward (+z) points at `target` (world space), its up as near `worldUp` as it
    // can be. A target straight above or below keeps the heading the node had; a target on the node's
    // own position changes nothing.
    void lookAt(Vec3 target, Vec3 worldUp = Vec3(0, 1, 0));

    template <class T, class... Args>
    T& addComponent(Args&&... args) {
        auto owned = std::make_unique<T>(std::forward<Args>(args)...);
        T& c = *owned;
        attach(std::move(owned), Component::hooksOf<T>());
        return c;
    }
    template <class T>
    T* getComponent() const {
        for (const auto& c : components_)
            if (auto* t = dynamic_cast<T*>(c.get()); t && !c->isDestroyed())
                return t;
        return nullptr;
    }
    // This node first, then its descendants depth first; inactive nodes only when asked.
    template <class T>
    T* getComponentInChildren(bool includeInactive = false) const {
        if (!includeInactive && !activeInHierarchy())
            return nullptr;
        if (auto* t = getComponent<T>())
            return t;
        for (const auto& ch : children_)
            if (auto* t = ch->getComponentInChildren<T>(includeInactive))
                return t;
        return nullptr;
    }
    template <class T>
    std::vector<T*> getComponentsInChildren(bool includeInactive = false) const {
        std::vector<T*> out;
        forEachComponentInChildren<T>([&](T& t) { out.push_back(&t); }, includeInactive);
        return out;
    }
    // Calls `fn` on the same components, in the same order, without gathering them into a list first.
    // `fn` must not add or remove components or nodes of this subtree.
    template <class T, class F>
    void forEachComponentInChildren(F&& fn, bool includeInactive = false) const {
        if (!includeInactive && !activeInHierarchy())
            return;
        for (const auto& c : components_)
            if (auto* t = dynamic_cast<T*>(c.get()); t && !c->isDestroyed())
                fn(*t);
        for (const auto& ch : children_)
            ch->forEachComponentInChildren<T>(fn, includeInactive);
    }
    // This node first, then each parent up to the top.
    template <class T>
    T* getComponentInParent() const {
        for (const SceneNode* n = this; n; n = n->parent())
            if (auto* t = n->getComponent<T>())
                return t;
        return nullptr;
    }
    const std::vector<std::unique_ptr<Component>>& components() const { return components_; }
    // Calls `fn` on each component of this node that is active and enabled when its turn comes, the
    // way the engine delivers an event to a node. A component added meanwhile waits for the next one.
    void sendToComponents(const std::function<void(Component&)>& fn) const;
    const std::vector<std::unique_ptr<SceneNode>>& children() const { return children_; }
    // The prefab this node was built from, if any.
    const PrefabPtr& prefab() const { return prefab_; }

  private:
    friend class World;
    friend class NodeLink;
    friend class PhysicsWorld;
    friend class Component; // setEnabled tells the contact pass of a static volume coming back
    // The cached world transform: valid while worldDirty_ is false. A node whose cache is out of date has
    // every descendant's out of date too, so marking a subtree stops at the first node already marked.
    struct WorldTransform {
        Quat rotation{1, 0, 0, 0};
        Vec3 position{0};
        Vec3 scale{1};
        Mat4 matrix{1};
    };

    SceneNode(World& world, std::string name);
    void attach(std::unique_ptr<Component> component, uint8_t hooks);
    const WorldTransform& cachedWorld() const {
        if (worldDirty_)
            updateWorld();
        return transform_;
    }
    void updateWorld() const;
    // This node's world transform and those below it are out of date.
    void transformChanged();
    // Recomputes the cached active-in-hierarchy flag here and below, given the parent's.
    void refreshActive(bool parentActive);
    // Laid out for the frame's passes, which read many nodes each: what they touch comes first, in the
    // fewest cache lines (the flags in the line of the object's own fields; the name a path lookup
    // compares, the stamp, the world and the children in the next one; then the transforms), the rest
    // after it.
    SceneNode* parent_ = nullptr; // the owner of this node; the world's hidden root for top-level nodes
    bool active_ = true;
    bool activeInHierarchy_ = true;
    mutable bool worldDirty_ = true;
    mutable bool inverseDirty_ = true;
    // Static contact volumes on this node: the contact pass keeps their shapes, so it hears when the
    // node moves, wakes or has a component enabled.
    uint32_t staticVolumes_ = 0;
    // Children whose world transform is kept (not marked out of date): marking this node's subtree
    // stops looking at its children once it has marked that many, and looks at none when there are
    // none, so the many children never read (hidden variants, a walker's limbs) cost a move nothing.
    // Never fewer than there are; a destroyed child may leave it too high until the next full look.
    uint32_t keptChildren_ = 0;
    std::string name_;
    uint64_t transformStamp_ = 0;
    World* world_; // read by every component's world()
    std::vector<std::unique_ptr<SceneNode>> children_;
    Vec3 localPosition_{0};
    Quat localRotation_{1, 0, 0, 0};
    Vec3 localScale_{1};
    mutable WorldTransform transform_;
    std::vector<std::unique_ptr<Component>> components_;
    mutable Mat4 inverse_{1};
    // What is tied to this node (its tweens), newest first.
    NodeLink* links_ = nullptr;
    std::string tag_ = "Untagged";
    PrefabPtr prefab_;
};

} // namespace sk
