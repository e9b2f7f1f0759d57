#include "engine/physics/PhysicsWorld.h"

#include "engine/core/SceneNode.h"
#include "engine/core/World.h"
#include "engine/physics/Collision.h"
#include "engine/physics/TriggerVolume.h"

#include <algorithm>
#include <cmath>

namespace sk {

namespace {

// isActiveAndEnabled, spelled out so that the pass over every volume does not call out for it.
bool isLive(const TriggerVolume& v) {
    return v.enabled() && !v.isDestroyed() && v.node().activeInHierarchy();
}

bool isLive(const Ref<TriggerVolume>& ref) {
    const TriggerVolume* v = ref.get();
    return v && isLive(*v);
}

bool isFinite(Vec3 v) {
    return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z);
}

} // namespace

PhysicsWorld::~PhysicsWorld() = default;

size_t PhysicsWorld::volumeCount() const {
    return volumes_.size() - removed_ + sleeping_;
}

void PhysicsWorld::add(TriggerVolume& volume) {
    if (volume.registered_ || &volume.world() != &world_)
        return;
    volume.registered_ = true;
    volume.physicsOrder_ = nextOrder_++;
    // New to the pass (or back under a new order): its pairs are looked for as a new volume's.
    volume.movedStep_ = 0;
    volumes_.push_back({Ref<TriggerVolume>(&volume), volume.physicsOrder_});
    if (volume.movingBody)
        movers_.push_back({Ref<TriggerVolume>(&volume), volume.physicsOrder_});
    else
        staticDirty_ = true;
}

void PhysicsWorld::countStatic(TriggerVolume& volume, bool counted) {
    if (volume.countedStatic_ == counted)
        return;
    volume.countedStatic_ = counted;
    SceneNode& node = volume.node();
    if (counted)
        ++node.staticVolumes_;
    else
        --node.staticVolumes_;
}

void PhysicsWorld::putToSleep(uint64_t order, TriggerVolume& volume) {
    auto it = std::lower_bound(volumes_.begin(), volumes_.end(), order,
                               [](const Entry& e, uint64_t o) { return e.order < o; });
    if (it == volumes_.end() || it->order != order || !it->volume)
        return;
    it->volume.reset();
    ++removed_;
    ++sleeping_;
    volume.sleep_.link(volume.node());
}

void PhysicsWorld::wake(TriggerVolume& volume) {
    if (!volume.registered_)
        return;
    --sleeping_;
    const uint64_t order = volume.physicsOrder_;
    if (volume.movingBody) {
        auto m = std::lower_bound(movers_.begin(), movers_.end(), order,
                                  [](const Entry& e, uint64_t o) { return e.order < o; });
        if (m == movers_.end() || m->order != order)
            movers_.insert(m, {Ref<TriggerVolume>(&volume), order});
    } else {
        staticDirty_ = true;
    }
    auto it = std::lower_bound(volumes_.begin(), volumes_.end(), order,
                               [](const Entry& e, uint64_t o) { return e.order < o; });
    if (it != volumes_.end() && it->order == order) {
        it->volume = Ref<TriggerVolume>(&volume); // its emptied entry is still there
        --removed_;
        return;
    }
    volumes_.insert(it, {Ref<TriggerVolume>(&volume), order});
}

void PhysicsWorld::remove(TriggerVolume& volume) {
    if (!volume.registered_)
        return;
    if (volume.sleep_.linkedNode()) {
        volume.sleep_.unlink();
        --sleeping_;
    }
    if (volume.countedStatic_ || !volume.movingBody)
        staticDirty_ = true;
    countStatic(volume, false);
    volume.registered_ = false;
    const uint64_t order = volume.physicsOrder_;
    dropContactsOf(order);
    auto it = std::lower_bound(volumes_.begin(), volumes_.end(), order,
                               [](const Entry& e, uint64_t o) { return e.order < o; });
    if (it != volumes_.end() && it->order == order && it->volume) {
        it->volume.reset();
        ++removed_;
    }
    // Its entry among the movers, if any, is dropped when gatherMoving comes to it.
}

void PhysicsWorld::dropContactsOf(uint64_t order) {
    std::erase_if(contacts_, [&](const Contact& c) { return c.first == order || c.second == order; });
}

void PhysicsWorld::forget(const Contact& pair) {
    auto it = std::lower_bound(contacts_.begin(), contacts_.end(), pair);
    if (it != contacts_.end() && it->samePair(pair))
        contacts_.erase(it);
}

void PhysicsWorld::onNodeDestroyed(const SceneNode& node) {
    for (const auto& c : node.components())
        if (auto* v = dynamic_cast<TriggerVolume*>(c.get()))
            remove(*v);
}

void PhysicsWorld::onNodeRecycled(SceneNode& node) {
    for (const auto& c : node.components())
        if (auto* v = dynamic_cast<TriggerVolume*>(c.get()); v && v->registered_) {
            remove(*v);
            add(*v);
        }
}

void PhysicsWorld::step() {
    // A listener that runs the world from inside a delivery gets no nested pass: the events of this one
    // are still being delivered from the lists a pass would refill.
    if (delivering_)
        return;
    // The pass calls out to nothing; only the delivery after it reaches game code.
    ++step_;
    compactVolumes();
    const uint64_t settings = volumeSettingChanges.load(std::memory_order_relaxed);
    staticsRebuilt_ = staticDirty_ || settings != seenSettingChanges_;
    if (staticsRebuilt_) {
        seenSettingChanges_ = settings;
        rebuildStatic();
    }
    gatherMoving();
    reserveForBodies();
    if (!moving_.empty()) {
        carryUnchanged();
        findPairs();
        std::sort(found_.begin(), found_.end());
    }
    compareWithLastStep();
    deliverEvents();
}

void PhysicsWorld::compactVolumes() {
    if (removed_ > 0) {
        std::erase_if(volumes_, [](const Entry& e) { return !e.volume; });
        removed_ = 0;
    }
}

void PhysicsWorld::rebuildStatic() {
    // Every registered volume, sorted again into moving and static; the static ones' shapes are kept
    // until the next rebuild. One placed at infinity or NaN touches nothing.
    staticDirty_ = false;
    ++staticRebuilds_;
    statics_.clear();
    staticSweep_.clear();
    staticWide_.clear();
    movers_.clear();
    for (Entry& e : volumes_) {
        TriggerVolume* v = e.volume.get();
        if (!v)
            continue;
        countStatic(*v, !v->movingBody);
        if (v->movingBody) {
            movers_.push_back(e);
            continue;
        }
        if (!isLive(*v)) {
            if (!v->isDestroyed() && !v->node().activeInHierarchy()) {
                e.volume.reset();
                ++removed_;
                ++sleeping_;
                v->sleep_.link(v->node());
            }
            continue;
        }
        const WorldShape& shape = v->cachedWorldShape();
        if (!isFinite(shape.boundsMin) || !isFinite(shape.boundsMax))
            continue;
        statics_.push_back({Ref<TriggerVolume>(v), e.order, shape});
    }
    if (statics_.empty())
        return;
    float totalWidth = 0;
    for (const Body& b : statics_)
        totalWidth += b.shape.boundsMax.x - b.shape.boundsMin.x;
    // Much wider than the rest: left out of the sweep, so it does not widen every body's search window.
    constexpr float wideFactor = 8;
    const float wideFrom = wideFactor * totalWidth / float(statics_.size());
    staticWidest_ = 0;
    for (size_t k = 0; k < statics_.size(); ++k) {
        const WorldShape& shape = statics_[k].shape;
        const float width = shape.boundsMax.x - shape.boundsMin.x;
        if (width > wideFrom) {
            staticWide_.push_back(uint32_t(k));
        } else {
            staticWidest_ = std::max(staticWidest_, width);
            staticSweep_.push_back(edgeOf(shape, uint32_t(k)));
        }
    }
    std::sort(staticSweep_.begin(), staticSweep_.end(),
              [](const Edge& a, const Edge& b) { return a.minX < b.minX; });
}

void PhysicsWorld::gatherMoving() {
    // Each active moving volume's world shape, kept by the volume while it does not move. Entries of
    // volumes that left (removed, asleep, registered again under a later order) are dropped.
    moving_.clear();
    size_t kept = 0;
    for (size_t k = 0; k < movers_.size(); ++k) {
        const Entry e = movers_[k];
        TriggerVolume* v = e.volume.get();
        if (!v || !v->registered_ || v->physicsOrder_ != e.order || !v->movingBody)
            continue;
        if (!isLive(*v) && !v->isDestroyed() && !v->node().activeInHierarchy()) {
            putToSleep(e.order, *v);
            continue;
        }
        movers_[kept++] = e;
        if (!isLive(*v))
            continue;
        const WorldShape& shape = v->cachedWorldShape();
        if (!isFinite(shape.boundsMin) || !isFinite(shape.boundsMax))
            continue;
        const uint64_t version = v->shapeVersion();
        v->movedChanged_ = v->movedStep_ + 1 != step_ || v->movedShapeVersion_ != version;
        v->movedStep_ = step_;
        v->movedShapeVersion_ = version;
        moving_.push_back({Ref<TriggerVolume>(v), e.order, &shape, v->movedChanged_});
    }
    movers_.resize(kept);

    // The sweep keeps last step's order while the same volumes move: they move a little per step, so
    // insertion puts the few that passed a neighbour back in place. Otherwise it is sorted afresh.
    bool sameMovers = moving_.size() == lastMovers_.size();
    for (size_t k = 0; sameMovers && k < moving_.size(); ++k)
        sameMovers = moving_[k].order == lastMovers_[k];
    movingWidest_ = 0;
    for (const Mover& b : moving_)
        movingWidest_ = std::max(movingWidest_, b.shape->boundsMax.x - b.shape->boundsMin.x);
    if (sameMovers && movingSweep_.size() == moving_.size()) {
        for (Edge& edge : movingSweep_)
            edge = edgeOf(*moving_[edge.index].shape, edge.index);
        sortByLeftEdge(movingSweep_);
    } else {
        movingSweep_.clear();
        lastMovers_.clear();
        for (size_t k = 0; k < moving_.size(); ++k) {
            movingSweep_.push_back(edgeOf(*moving_[k].shape, uint32_t(k)));
            lastMovers_.push_back(moving_[k].order);
        }
        std::sort(movingSweep_.begin(), movingSweep_.end(),
                  [](const Edge& a, const Edge& b) { return a.minX < b.minX; });
    }
}

void PhysicsWorld::sortByLeftEdge(std::vector<Edge>& sweep) {
    for (size_t k = 1; k < sweep.size(); ++k) {
        if (!(sweep[k].minX < sweep[k - 1].minX))
            continue; // in place, as nearly all are
        const Edge edge = sweep[k];
        size_t at = k;
        for (; at > 0 && edge.minX < sweep[at - 1].minX; --at)
            sweep[at] = sweep[at - 1];
        sweep[at] = edge;
    }
}

void PhysicsWorld::reserveForBodies() {
    found_.clear();
    // Room for as many contacts, enters and exits as there are volumes taking part (several times what
    // a level has), set when the volumes first become that many, so the lists do not grow in the middle
    // of play. found_ and contacts_ trade places at every step, so both get it.
    const size_t bodies = statics_.size() + moving_.size();
    if (found_.capacity() < bodies || contacts_.capacity() < bodies) {
        found_.reserve(2 * bodies);
        contacts_.reserve(2 * bodies);
        exits_.reserve(2 * bodies);
        enters_.reserve(2 * bodies);
    }
}

void PhysicsWorld::carryUnchanged() {
    // Two volumes that are as they were touch as they did: the last step's contacts whose sides are
    // both unchanged are kept without a test, and only pairs with a changed side are looked for.
    auto unchanged = [&](const TriggerVolume* v) {
        if (!v)
            return false;
        if (v->movingBody)
            return v->movedStep_ == step_ && !v->movedChanged_;
        return !staticsRebuilt_ && isLive(*v);
    };
    for (const Contact& c : contacts_) {
        const TriggerVolume* a = c.a.get();
        const TriggerVolume* b = c.b.get();
        if (unchanged(a) && unchanged(b) && (a->movingBody || b->movingBody))
            found_.push_back(c);
    }
}

void PhysicsWorld::findPairs() {
    // Each moving body whose pairs may have changed against the volumes whose x range can reach its own
    // (found by bisection in the sweeps sorted by the left edge). Against static volumes, that is every
    // body in a step that looked at the static set again, and otherwise the changed bodies only.
    auto byMinX = [](const Edge& e, float x) { return e.minX < x; };
    for (const Mover& m : moving_) {
        const Vec3 lo = m.shape->boundsMin, hi = m.shape->boundsMax;
        if (m.changed || staticsRebuilt_) {
            auto it =
                std::lower_bound(staticSweep_.begin(), staticSweep_.end(), lo.x - staticWidest_, byMinX);
            for (; it != staticSweep_.end() && it->minX <= hi.x; ++it) {
                // The bounds test, on the packed copy: most candidates along x are apart in x, y or z.
                // Written so that a NaN reads as apart.
                if (lo.x <= it->maxX && lo.y <= it->maxY && it->minY <= hi.y && lo.z <= it->maxZ &&
                    it->minZ <= hi.z)
                    record(m, statics_[it->index]);
            }
            for (const uint32_t w : staticWide_)
                record(m, statics_[w]);
        }
        if (!m.changed)
            continue;
        // A pair of two moving volumes is taken once: from its earlier side when both changed, and from
        // the changed side otherwise.
        auto it = std::lower_bound(movingSweep_.begin(), movingSweep_.end(), lo.x - movingWidest_, byMinX);
        for (; it != movingSweep_.end() && it->minX <= hi.x; ++it) {
            if (!(lo.x <= it->maxX && lo.y <= it->maxY && it->minY <= hi.y && lo.z <= it->maxZ &&
                  it->minZ <= hi.z))
                continue;
            const Mover& o = moving_[it->index];
            if (o.order == m.order || (o.changed && o.order < m.order))
                continue;
            record(m, o);
        }
    }
}

template <class M, class O>
void PhysicsWorld::record(const M& m, const O& o) {
    const WorldShape& a = m.worldShape();
    const WorldShape& b = o.worldShape();
    if (!(a.boundsMin.y <= b.boundsMax.y && b.boundsMin.y <= a.boundsMax.y &&
          a.boundsMin.z <= b.boundsMax.z && b.boundsMin.z <= a.boundsMax.z &&
          a.boundsMin.x <= b.boundsMax.x && b.boundsMin.x <= a.boundsMax.x))
        return;
    if (!a.overlaps(b))
        return;
    // A kept static volume may have been switched off or destroyed since its set was looked at.
    if (!isLive(o.volume))
        return;
    if (m.order < o.order)
        found_.push_back({m.order, o.order, m.volume, o.volume});
    else
        found_.push_back({o.order, m.order, o.volume, m.volume});
}

void PhysicsWorld::compareWithLastStep() {
    // An ended pair whose sides are both still active exits; one with an inactive or destroyed side is
    // dropped without a word.
    exits_.clear();
    enters_.clear();
    size_t o = 0;
    size_t f = 0;
    while (o < contacts_.size() || f < found_.size()) {
        if (f == found_.size() || (o < contacts_.size() && contacts_[o] < found_[f])) {
            if (isLive(contacts_[o].a) && isLive(contacts_[o].b))
                exits_.push_back(contacts_[o]);
            ++o;
        } else if (o == contacts_.size() || found_[f] < contacts_[o]) {
            enters_.push_back(found_[f]);
            ++f;
        } else {
            ++o;
            ++f;
        }
    }
    contacts_.swap(found_);
}

void PhysicsWorld::deliverEvents() {
    // Delivery may destroy, deactivate or create volumes, or run the world (no nested pass: see step);
    // the event lists stay put until every event of the pass has had its turn.
    delivering_ = true;
    for (const Contact& c : exits_)
        deliver(c, false);
    for (const Contact& c : enters_)
        deliver(c, true);
    delivering_ = false;
}

PhysicsWorld::Edge PhysicsWorld::edgeOf(const WorldShape& s, uint32_t index) {
    return {s.boundsMin.x, s.boundsMax.x, s.boundsMin.y, s.boundsMax.y, s.boundsMin.z, s.boundsMax.z, index};
}

void PhysicsWorld::reportCollision(SceneNode& a, SceneNode& b, Vec3 point) {
    const Ref<SceneNode> sides[2][2] = {{Ref<SceneNode>(a), Ref<SceneNode>(b)},
                                        {Ref<SceneNode>(b), Ref<SceneNode>(a)}};
    for (const auto& side : sides) {
        SceneNode* self = side[0].get();
        if (!self || self->isDestroyed())
            continue;
        Collision collision;
        collision.other = side[1];
        collision.point = point;
        self->sendToComponents([&](Component& c) { c.onCollisionEnter(collision); });
    }
}

void PhysicsWorld::deliver(const Contact& pair, bool enter) {
    const Ref<TriggerVolume> sides[2][2] = {{pair.a, pair.b}, {pair.b, pair.a}};
    // Kept between events (deliveries never nest: a pass never runs inside one).
    std::vector<Ref<Component>>& listeners = listeners_;
    for (const auto& side : sides) {
        if (!isLive(pair.a) || !isLive(pair.b)) {
            if (enter)
                forget(pair);
            return;
        }
        // The listeners as they are now; one added during delivery waits for the next event.
        listeners.clear();
        for (const auto& c : side[0]->node().components())
            listeners.emplace_back(c.get());
        for (const Ref<Component>& ref : listeners) {
            if (!isLive(pair.a) || !isLive(pair.b)) {
                if (enter)
                    forget(pair);
                return;
            }
            Component* c = ref.get();
            if (!c || !c->isActiveAndEnabled())
                continue;
            if (enter)
                c->onTriggerEnter(*side[1]);
            else
                c->onTriggerExit(*side[1]);
        }
    }
}

std::vector<RaycastHit> PhysicsWorld::raycastAll(const Ray& ray, float maxDistance) const {
    std::vector<RaycastHit> hits;
    if (!isFinite(ray.origin) || !isFinite(ray.direction))
        return hits;
    const float length = glm::length(ray.direction);
    if (!(length > 0) || !std::isfinite(length))
        return hits;
    const Vec3 direction = ray.direction / length;
    for (const Entry& e : volumes_) {
        TriggerVolume* v = e.volume.get();
        if (!v || !v->isActiveAndEnabled())
            continue;
        const float t = v->cachedWorldShape().raycast(ray.origin, direction, maxDistance);
        if (t < 0)
            continue;
        SceneNode& node = v->node();
        hits.push_back(
            {Ref<TriggerVolume>(v), Ref<SceneNode>(&node), node.tag(), t, ray.origin + direction * t});
    }
    return hits;
}

} // namespace sk
