#pragma once
// Trigger volumes, their contact pass after each fixed step, and ray casts.

#include "engine/core/Ref.h"
#include "engine/core/Subsystem.h"
#include "engine/physics/Ray.h"
#include "engine/physics/RaycastHit.h"
#include "engine/physics/WorldShape.h"

#include <cstdint>
#include <limits>
#include <vector>

namespace sk {

class SceneNode;
class TriggerVolume;
class World;

class PhysicsWorld : public Subsystem {
  public:
    explicit PhysicsWorld(World& world) : world_(world) {}
    ~PhysicsWorld() override;
    PhysicsWorld(const PhysicsWorld&) = delete;
    PhysicsWorld& operator=(const PhysicsWorld&) = delete;

    // The contact pass after a fixed step, then the delivery of its events once the pass is done. Looks at
    // every active volume (enabled, node active in the hierarchy, not destroyed) in pairs where at least one
    // side is a moving body, and compares the overlaps with those of the previous step. Ended pairs get
    // onTriggerExit, new pairs onTriggerEnter, on every active, enabled component of each side's node, with
    // the other volume. Order: all exits, then all enters; within each, pairs by the creation order of their
    // earlier volume, then of their later one; within a pair, the earlier volume's node hears first. A volume
    // found inactive at a step loses its pairs silently (no exit); once active again, an overlap is a fresh
    // enter. Activity is only seen at steps: switched off and on between two steps, a volume keeps its pairs.
    // Listeners may destroy or deactivate anything: each event is checked when its turn comes, deliveries
    // still pending for a party that is no longer active are skipped, and that pair is forgotten. A listener
    // that steps (or runs the world) from inside a delivery gets no nested pass; the events of the pass it is
    // in all still come, once.
    void step();
    void onFixedStep() override { step(); }
    // A solid collision began between two nodes (trigger volumes never collide; this is the entry for
    // whatever moves solid bodies). onCollisionEnter reaches every active, enabled component of `a`
    // first, each told of `b`, then those of `b`, told of `a`. A side found inactive or destroyed when
    // its turn comes hears nothing.
    void reportCollision(SceneNode& a, SceneNode& b, Vec3 point);
    // The node is being destroyed: its volumes' contacts are dropped without events.
    void onNodeDestroyed(const SceneNode& node) override;
    // Its volumes lose their contacts without exit events and come back last in the contact order,
    // as new volumes would.
    void onNodeRecycled(SceneNode& node) override;

    // Every active volume the ray passes through within `maxDistance` (world units along the ray),
    // including one whose inside the ray starts in (distance 0). The hits come in the creation order
    // of the volumes, NOT sorted by distance. The direction need not be normalized; a zero or
    // non-finite ray hits nothing. Uses the transforms as they are now.
    std::vector<RaycastHit> raycastAll(const Ray& ray,
                                       float maxDistance = std::numeric_limits<float>::infinity()) const;

    // Registered volumes (including inactive ones) and pairs touching as of the last step.
    size_t volumeCount() const;
    size_t contactCount() const { return contacts_.size(); }
    // Steps that looked at the static volumes again since the world began (something about one changed).
    uint64_t staticRebuilds() const { return staticRebuilds_; }

    // Something a kept static volume's shape or liveness depends on changed (its node moved, woke or
    // had it enabled): the static set is looked at again at the next step.
    void staticVolumesChanged() { staticDirty_ = true; }

  private:
    friend class TriggerVolume;
    struct Entry {
        Ref<TriggerVolume> volume;
        uint64_t order = 0;
    };
    struct Contact {
        uint64_t first = 0; // creation order of the earlier volume
        uint64_t second = 0;
        Ref<TriggerVolume> a;
        Ref<TriggerVolume> b;
        bool operator<(const Contact& o) const {
            return first != o.first ? first < o.first : second < o.second;
        }
        bool samePair(const Contact& o) const { return first == o.first && second == o.second; }
    };
    // A volume taking part in a step: the moving ones gathered at every step, the static ones kept
    // from the step that last looked at them. Holds a copy of the shape, so the pair tests read one
    // packed list.
    struct Body {
        Ref<TriggerVolume> volume;
        uint64_t order;
        WorldShape shape;
        const WorldShape& worldShape() const { return shape; }
    };
    // A moving volume of this step. The shape is the volume's own kept one, read only within the step
    // that gathered it (the list is filled again at every step).
    struct Mover {
        Ref<TriggerVolume> volume;
        uint64_t order;
        const WorldShape* shape;
        bool changed; // shape not as at the last step, or not active then
        const WorldShape& worldShape() const { return *shape; }
    };
    // A body's bounds in a sweep, sorted by the left edge.
    struct Edge {
        float minX, maxX, minY, maxY, minZ, maxZ;
        uint32_t index; // into the list the sweep is of
    };

    void add(TriggerVolume& volume);
    void remove(TriggerVolume& volume);
    // A volume on an inactive node leaves the lists the pass goes through until its node is active.
    void putToSleep(uint64_t order, TriggerVolume& volume);
    void wake(TriggerVolume& volume);
    void dropContactsOf(uint64_t order);
    void forget(const Contact& pair);
    void deliver(const Contact& pair, bool enter);
    // The node's count of static volumes, which makes it tell the pass when it moves or wakes.
    void countStatic(TriggerVolume& volume, bool counted);

    // step's parts, in order. The pass calls out to nothing; deliverEvents then hands its exits and
    // enters to the listeners.
    void compactVolumes();
    // The static volumes again (and which volumes move), when anything they depend on may have changed.
    void rebuildStatic();
    void gatherMoving();
    void reserveForBodies();
    void carryUnchanged();
    void findPairs();
    template <class M, class O>
    void record(const M& m, const O& o);
    // This step's pairs against the last step's: the exits and enters to deliver.
    void compareWithLastStep();
    void deliverEvents();
    static Edge edgeOf(const WorldShape& shape, uint32_t index);
    // Insertion sort, for a sweep already nearly in order.
    static void sortByLeftEdge(std::vector<Edge>& sweep);

    World& world_;
    std::vector<Entry> volumes_;    // in creation order; removed volumes leave a null Ref until compacted
    std::vector<Contact> contacts_; // sorted
    uint64_t nextOrder_ = 1;
    size_t removed_ = 0;  // emptied entries not yet erased
    size_t sleeping_ = 0; // registered volumes out of the list while their node is inactive
    bool delivering_ = false;
    uint64_t step_ = 0;

    // The static volumes kept between steps: live when last looked at, with finite shapes. A static
    // volume found dead at a pair test since is skipped; any way back to life, and every move or
    // change of setting, marks the set for another look (staticDirty_, volumeSettingChanges).
    std::vector<Body> statics_;
    std::vector<Edge> staticSweep_;    // the narrow ones
    std::vector<uint32_t> staticWide_; // much wider than the rest (an exit across the room): tested directly
    float staticWidest_ = 0;           // of the narrow ones
    bool staticDirty_ = true;
    uint64_t staticRebuilds_ = 0;
    bool staticsRebuilt_ = false; // at this step: every static volume counts as changed
    uint64_t seenSettingChanges_ = 0;
    // Registered moving volumes, by creation order; entries of volumes that left are dropped as found.
    std::vector<Entry> movers_;

    // Reused between steps to avoid allocating in the fixed loop.
    std::vector<Mover> moving_; // this step's active moving volumes
    std::vector<Edge> movingSweep_;
    std::vector<uint64_t> lastMovers_; // the orders of last step's moving_, for keeping the sweep's order
    float movingWidest_ = 0;
    std::vector<Contact> found_;
    std::vector<Contact> exits_;
    std::vector<Contact> enters_;
    std::vector<Ref<Component>> listeners_;
};

} // namespace sk
