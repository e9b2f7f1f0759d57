#pragma once
// Base of behaviour and data attached to a scene node; the engine calls its hooks.

#include "engine/core/Object.h"
#include "engine/core/ObjectArena.h"

#include <cstdint>
#include <memory>
#include <type_traits>

namespace sk {

class SceneNode;
class World;
class TriggerVolume;
struct Collision;

class Component : public Object {
  public:
    // Made in the components' arena (ObjectArena.h), whatever the kind; over-aligned kinds from the heap.
    static void* operator new(std::size_t bytes) { return ObjectArena::take(ObjectArena::Components, bytes); }
    static void operator delete(void* block, std::size_t bytes) noexcept {
        ObjectArena::give(ObjectArena::Components, block, bytes);
    }
    static void* operator new(std::size_t bytes, std::align_val_t align) {
        return ::operator new(bytes, align);
    }
    static void operator delete(void* block, std::size_t, std::align_val_t align) noexcept {
        ::operator delete(block, align);
    }

    SceneNode& node() const { return *node_; }
    World& world() const;

    bool enabled() const { return enabled_; }
    void setEnabled(bool on);
    // Enabled, and its node active in the hierarchy.
    bool isActiveAndEnabled() const;

    // Called once, right after the component is attached (the engine's creation hook). Whatever builds
    // the component has not set its fields yet; use onStart for work that needs them.
    virtual void onCreate() {}
    // Called once, before the component's first fixed step or frame update: at the start of the first
    // frame (or of the update pass) that finds it active and enabled, so a prefab's builder has
    // finished with it. Until then the loop gives it no fixedUpdate or update.
    virtual void onStart() {}
    // Once per frame while active and enabled.
    virtual void update(float /*deltaTime*/) {}
    // Once per fixed step (0.02 s) while active and enabled.
    virtual void fixedUpdate(float /*fixedDeltaTime*/) {}
    // Contact events of a trigger volume on this node; `other` is the volume on the other side.
    virtual void onTriggerEnter(TriggerVolume& /*other*/) {}
    virtual void onTriggerExit(TriggerVolume& /*other*/) {}
    // A solid collision began between this node and another (PhysicsWorld::reportCollision).
    virtual void onCollisionEnter(const Collision& /*collision*/) {}
    // Particles of an effect hit something: the effect's node hears it with the node hit, the node hit
    // with the effect's node (ParticleEffect::reportCollision).
    virtual void onParticleCollision(SceneNode& /*other*/) {}
    // Particles of an effect on this node crossed a trigger (ParticleEffect::reportTrigger).
    virtual void onParticleTrigger() {}
    // Just before the component is deleted at the end of the frame.
    virtual void onDestroy() {}

    // A new component with this one's settings, for a copy of its node (World::instantiate of a node
    // not built by a prefab), or null when the kind cannot be copied that way: the default, since
    // game components hold references that only their prefab's builder can point into a copy.
    virtual std::unique_ptr<Component> clone() const { return nullptr; }

  protected:
    Component() = default;

  private:
    friend class SceneNode;
    friend class World;

    // The per-frame hooks a kind overrides. The frame loop visits only the components that have each one,
    // so the many that have none (renderers, volumes, UI pieces) cost it nothing.
    enum Hooks : uint8_t { StartHook = 1, UpdateHook = 2, FixedUpdateHook = 4, AllHooks = 7 };
    template <class C>
    static constexpr bool declaredBelowComponent(void (C::*)()) {
        return !std::is_same_v<C, Component>;
    }
    template <class C>
    static constexpr bool declaredBelowComponent(void (C::*)(float)) {
        return !std::is_same_v<C, Component>;
    }
    // Found from the type: a hook T or a base between it and Component declares. Where that cannot be
    // told (an override out of reach, an overloaded name), the hook counts as there.
    template <class T>
    static constexpr uint8_t hooksOf() {
        uint8_t hooks = 0;
        if constexpr (requires { declaredBelowComponent(&T::onStart); })
            hooks |= declaredBelowComponent(&T::onStart) ? StartHook : 0;
        else
            hooks |= StartHook;
        if constexpr (requires { declaredBelowComponent(&T::update); })
            hooks |= declaredBelowComponent(&T::update) ? UpdateHook : 0;
        else
            hooks |= UpdateHook;
        if constexpr (requires { declaredBelowComponent(&T::fixedUpdate); })
            hooks |= declaredBelowComponent(&T::fixedUpdate) ? FixedUpdateHook : 0;
        else
            hooks |= FixedUpdateHook;
        return hooks;
    }

    SceneNode* node_ = nullptr;
    bool enabled_ = true;
    bool started_ = false;
    // The hooks whose loop left it out while its node is inactive (World::wake brings it back).
    uint8_t asleep_ = 0;
    // Its place in the world's creation order of components.
    uint64_t registration_ = 0;
    // Its place among the components waiting for onStart (0: its kind never waits).
    uint64_t waitOrder_ = 0;
    // Components made without their type at hand (copies through clone) count as having every hook.
    uint8_t hooks_ = AllHooks;
};

} // namespace sk
