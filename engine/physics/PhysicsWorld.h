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
        // Where the two sides stood in the active list of the step that found the pair (the same
        // places at the next step while the same volumes are active).
        uint32_t activeA = 0;
        uint32_t activeB = 0;
        bool operator<(const Contact& o) const {
            return first != o.first ? first < o.first : second < o.second;
        }
        bool samePair(const Contact& o) const { return first == o.first && second == o.second; }
    };
    struct Active {
        TriggerVolume* volume;
        uint64_t order;
        const WorldShape* shape; // the volume's cached shape, untouched until the pass delivers
        uint64_t shapeVersion;
        bool moving;
        bool wide;
        bool changed; // shape or moving flag not as at the last step (every volume, when the set changed)
    };
    // What the last step saw of an active volume.
    struct Seen {
        uint64_t order;
        uint64_t shapeVersion;
        bool moving;
    };
    // A volume's bounds in the sweep, copied so that the search along x and the bounds test read one
    // packed list instead of every candidate's shape.
    struct Edge {
        float minX, maxX, minY, maxY, minZ, maxZ;
        uint32_t index; // into active_
    };

    void add(TriggerVolume& volume);
    void remove(TriggerVolume& volume);
    // A volume on an inactive node leaves the list the pass goes through until its node is active.
    void putToSleep(Entry& entry, TriggerVolume& volume);
    void wake(TriggerVolume& volume);
    void dropContactsOf(uint64_t order);
    void forget(const Contact& pair);
    void deliver(const Contact& pair, bool enter);

    // step's parts, in order. The pass (the first five) calls out to nothing; deliverEvents then hands
    // its exits and enters to the listeners.
    struct Gathered {
        bool anyMoving;
        bool sameVolumes; // the same volumes active as at the last step, in the same order
    };
    void compactVolumes();
    Gathered gatherActive();
    void reserveForActive();
    void findMovingPairs(bool sameVolumes);
    // This step's pairs against the last step's: the exits and enters to deliver.
    void compareWithLastStep();
    void deliverEvents();

    World& world_;
    std::vector<Entry> volumes_;    // in creation order; removed volumes leave a null Ref until compacted
    std::vector<Contact> contacts_; // sorted
    uint64_t nextOrder_ = 1;
    size_t removed_ = 0;  // emptied entries not yet erased
    size_t sleeping_ = 0; // registered volumes out of the list while their node is inactive
    bool delivering_ = false;
    // Searches the volumes that can touch active_[i] (a moving one) and records the new pairs.
    void findPairs(size_t i, float widest);
    void record(size_t i, size_t j);
    static Edge edgeOf(const WorldShape& shape, uint32_t index);
    // The last step's contacts whose two sides are both unchanged: still touching, without a test.
    void carryUnchanged();

    // Reused between steps to avoid allocating in the fixed loop.
    std::vector<Active> active_;
    std::vector<Contact> found_;
    // Every active volume by its left edge. Kept from step to step while the same volumes stay active,
    // so it is nearly sorted already and only re-sorted by insertion.
    std::vector<Edge> sweep_;
    std::vector<Seen> lastActive_; // the volumes in active_ at the last step
    // Volumes much wider than the rest (a wide exit volume): tested against each moving body directly,
    // so they do not widen every body's search window in the sweep.
    std::vector<uint32_t> wide_;
    std::vector<Contact> exits_;
    std::vector<Contact> enters_;
    std::vector<Ref<Component>> listeners_;
};

} // namespace sk
