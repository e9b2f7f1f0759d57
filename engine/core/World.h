#pragma once
// The scene and its frame loop: owns every node, the clock, and the engine's subsystems.

#include "engine/core/Input.h"
#include "engine/core/Math.h"
#include "engine/core/Prefab.h"
#include "engine/core/Random.h"
#include "engine/core/Ref.h"
#include "engine/core/SceneNode.h"
#include "engine/core/Scheduler.h"
#include "engine/core/Screen.h"
#include "engine/core/ScreenInsets.h"
#include "engine/core/Subsystem.h"
#include "engine/core/Time.h"

#include <initializer_list>
#include <memory>
#include <string>
#include <vector>

namespace sk {

class TweenManager;
class PhysicsWorld;
class UIEventSystem;
class Camera;
class DeviceFacts;

// The world is the hub of the engine: the subsystems above the core (physics, UI events, tweens, and
// later the platform services) sit behind the Subsystem interface, which the world steps and tells about
// destroyed nodes. Only WorldSubsystems.cpp names the engine's own; nothing else in the core includes
// their headers.

class World {
  public:
    World();
    ~World();
    World(const World&) = delete;
    World& operator=(const World&) = delete;

    // A new empty node under `parent` (null: top level), last among its siblings.
    SceneNode& createNode(std::string name, SceneNode* parent = nullptr);
    // A fresh copy of `original` under `parent`, given the original's name, tag, activity and local
    // transform. A node made from a prefab is rebuilt by it (so references inside point into the copy,
    // and changes made to the original since are not copied). Any other node is copied as it stands: its
    // components' settings (through Component::clone) and its children, each by these same rules.
    // Materials and sprites stay shared. A component that cannot be copied (a game component) is left
    // out with a log line in release builds and stops a debug build: templates that carry game
    // components must be prefab roots.
    SceneNode& instantiate(const SceneNode& original, SceneNode* parent = nullptr);
    // The same, then placed at a world position and rotation.
    SceneNode& instantiate(const SceneNode& original, Vec3 position, Quat rotation,
                           SceneNode* parent = nullptr);
    SceneNode& instantiate(const PrefabPtr& prefab, SceneNode* parent = nullptr);

    // Deferred destruction: the node (with its subtree) or component is marked now, loses its tweens,
    // timed calls, routines and contacts now, stays readable, and is deleted when the frame ends.
    void destroy(SceneNode& node);
    void destroy(Component& component);
    void destroyChildren(SceneNode& node);
    // Takes a subtree back for reuse as though it had just been made, instead of destroying it and
    // copying its template again: its tweens end without completing, its timed calls, routines and
    // contacts are dropped, its components and volumes take new places at the end of the creation
    // order, and each object in `renewed` gets a new id and handle, so every Ref to its earlier life
    // reads null. The caller puts back whatever state its kind keeps. Meant for an inactive subtree.
    void recycle(SceneNode& root, std::initializer_list<Object*> renewed = {});

    // Top-level nodes in order.
    const std::vector<std::unique_ptr<SceneNode>>& roots() const { return root_->children(); }
    // The first top-level node (or descendant, depth first) with this name, skipping nodes marked for
    // destruction: right after a destroy, a replacement of the same name is found, or nothing.
    SceneNode* findNode(std::string_view name) const;

    // One frame of `realSeconds` (bounded), in this order: onStart of the components waiting for it;
    // fixed steps, each running fixedUpdate then every subsystem's onFixedStep (the contact pass);
    // every subsystem's onBeforeUpdate (UI events); onStart of components made since; update; due timed
    // calls; routines; every subsystem's onFrame (tweens, then those added later); deferred destruction.
    void frame(float realSeconds);
    // Runs frames at 60 per second, without a window, until `seconds` of play have passed.
    void advance(double seconds);
    // A paused world's clock stands still: frames do nothing but take input and end.
    void setPaused(bool paused) { paused_ = paused; }
    bool paused() const { return paused_; }
    // A world held still by the game itself (a panel over it): its clock stands as when paused, but its
    // frames still hand touches to the UI, so the panel on top works. Apart from the pause: a window
    // or tab coming back does not end it.
    void setFrozen(bool frozen) { frozen_ = frozen; }
    bool frozen() const { return frozen_; }

    // The registry behind every Ref to this world's nodes and components (ObjectRegistry.h).
    const ObjectRegistry& objects() const { return objects_; }

    // The device the program runs on (network reachability, names), set by the program's wiring or by a
    // test; null when none was given. Not owned: whoever sets it keeps it alive while the world may
    // read it, or sets null before it goes.
    DeviceFacts* deviceFacts() const { return deviceFacts_; }
    void setDeviceFacts(DeviceFacts* device) { deviceFacts_ = device; }

    const Time& time() const { return time_; }
    Scheduler& scheduler() { return scheduler_; }
    Input& input() { return input_; }
    Random& random() { return random_; }
    TweenManager& tweens() { return *tweens_; }
    PhysicsWorld& physics() { return *physics_; }
    UIEventSystem& ui() { return *ui_; }
    Screen& screen() { return screen_; }

    // Adds a subsystem after those already there: the world steps it from the next frame on, in the
    // order they were added, and keeps it until the world goes (after the nodes). Null is ignored.
    void addSubsystem(std::unique_ptr<Subsystem> subsystem);
    // The first subsystem of type T, or null.
    template <class T>
    T* subsystem() const {
        for (const auto& s : subsystems_)
            if (auto* t = dynamic_cast<T*>(s.get()))
                return t;
        return nullptr;
    }

    // The screen in pixels, set by whoever owns it (window, browser, or the headless default).
    Vec2 viewportSize() const { return viewport_; }
    void setViewportSize(Vec2 size) { viewport_ = size; }
    static constexpr Vec2 headlessViewport{1080, 1920};
    // The screen's safe area, in the viewport's pixels; set by the browser page, zero elsewhere.
    ScreenInsets safeAreaInsets() const { return safeArea_; }
    void setSafeAreaInsets(ScreenInsets insets) { safeArea_ = insets; }

    // Defined with the camera (engine/scene/Camera.cpp), so the core needs no camera header.
    Camera* mainCamera() const;
    void setMainCamera(Camera* camera);

    // Every live component of type T, in creation order (includes inactive ones).
    template <class T>
    std::vector<T*> componentsOfType() const {
        std::vector<T*> out;
        for (const auto& r : components_)
            if (auto* t = dynamic_cast<T*>(r.component.get()); t && !t->isDestroyed())
                out.push_back(t);
        return out;
    }
    size_t nodeCount() const { return nodeCount_; }

  private:
    friend class SceneNode;
    friend class Component;
    void registerComponent(Component& component);
    void markDestroyed(SceneNode& node);
    void runFixedStep();
    // Calls onStart on each component that has not had it and is now active and enabled.
    void startComponents();
    // Started, enabled, not destroyed, and its node active in the hierarchy: what the loop asks of a
    // component before each fixedUpdate and update.
    static bool runsNow(const Component& c) {
        return c.started_ && c.enabled_ && !c.destroyed_ && c.node_->activeInHierarchy_;
    }
    SceneNode& copyNode(const SceneNode& original, SceneNode* parent);
    void flushDestroyed();
    // The frame of a frozen world (WorldSubsystems.cpp, beside the UI it drives).
    void frozenFrame();
    // recycle's two passes: what is tied to each node ends; then its components take new places.
    void releaseNode(SceneNode& node);
    void reorderNode(SceneNode& node);
    // The engine's own subsystems, in the order they run (WorldSubsystems.cpp).
    void addEngineSubsystems();

    // First of all, so it is there for the root node and gone only after every object of the world.
    ObjectRegistry objects_;
    std::unique_ptr<SceneNode> root_;
    DeviceFacts* deviceFacts_ = nullptr;
    Time time_;
    double accumulator_ = 0;
    bool paused_ = false;
    bool frozen_ = false;
    Vec2 viewport_ = headlessViewport;
    ScreenInsets safeArea_;
    Screen screen_;
    Scheduler scheduler_;
    Input input_;
    Random random_;
    std::vector<std::unique_ptr<Subsystem>> subsystems_;
    // The engine's own, also in subsystems_, which owns them.
    TweenManager* tweens_ = nullptr;
    PhysicsWorld* physics_ = nullptr;
    UIEventSystem* ui_ = nullptr;
    Ref<Camera> mainCamera_;
    // Those whose kind has the hook, in creation order (a subset of components_), less those asleep: a
    // component found on an inactive node leaves its list (its place is emptied) and comes back in order
    // the moment its node becomes active again, so the loops never visit the many on inactive nodes
    // (templates, hidden variants) frame after frame.
    struct Hooked {
        Ref<Component> component; // null: asleep or deleted
        uint64_t order = 0;       // Component::registration_
    };
    struct HookList {
        std::vector<Hooked> entries;
        // The loops running over the list (a frame run from inside a hook nests them): where each is and
        // where it stops, moved on when a component comes back ahead of them.
        struct Cursor {
            size_t* at;
            size_t* end;
        };
        std::vector<Cursor> cursors;
        bool hasGaps = false;
    };
    // Every component, in creation order (recycled ones move to the end).
    std::vector<Hooked> components_;
    // Places in components_ emptied by recycle since the list was last closed up.
    size_t componentGaps_ = 0;
    HookList updating_;
    HookList fixedUpdating_;
    uint64_t nextRegistration_ = 1;
    // Runs `call` on each runnable component of the list, putting to sleep those on inactive nodes.
    template <class Call>
    void runHook(HookList& list, uint8_t hook, Call call);
    static void putBack(HookList& list, Component& component);
    static void closeGaps(HookList& list);
    // The node has just become active in the hierarchy: its sleeping components come back.
    void wake(SceneNode& node);
    // The components that may be ready for onStart: each one made since (only kinds with one of the
    // three hooks wait), enabled or whose node became active in the hierarchy, keyed by the place it
    // took among those waiting when it was made, as a min-heap. A waiting component that is in none of
    // these cases was found not ready by an earlier pass and is not ready still, so a pass looks at
    // what changed, not at everything that waits.
    struct Waiting {
        uint64_t order = 0; // Component::waitOrder_
        Ref<Component> component;
    };
    std::vector<Waiting> ready_;
    // ready_'s heap order: the earliest turn on top.
    static bool laterTurn(const Waiting& a, const Waiting& b) { return a.order > b.order; }
    // Taken out of ready_ while a pass runs (their turn has passed, or they belong to the pass a nested
    // one runs inside) and put back when it ends; kept for its capacity.
    std::vector<Waiting> deferred_;
    uint64_t nextWaitOrder_ = 1;
    // Where the start pass now running stops (0 outside one): a nested pass takes only what was made
    // since the pass it runs inside began.
    uint64_t passEnd_ = 0;
    // A waiting component may have become ready: a candidate for the next pass (or for the pass
    // running, when its turn there is still to come).
    void mayStart(Component& component);
    std::vector<Ref<SceneNode>> pendingNodes_;
    std::vector<Ref<Component>> pendingComponents_;
    // flushDestroyed's working lists, kept for their capacity.
    std::vector<Ref<SceneNode>> flushNodes_;
    std::vector<Ref<Component>> flushComponents_;
    std::vector<SceneNode*> flushStack_;
    bool flushing_ = false;
    size_t nodeCount_ = 0;
};

} // namespace sk
