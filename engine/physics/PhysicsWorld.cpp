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
    volumes_.push_back({Ref<TriggerVolume>(&volume), volume.physicsOrder_});
}

void PhysicsWorld::putToSleep(Entry& entry, TriggerVolume& volume) {
    entry.volume.reset();
    ++removed_;
    ++sleeping_;
    volume.sleep_.link(volume.node());
}

void PhysicsWorld::wake(TriggerVolume& volume) {
    if (!volume.registered_)
        return;
    --sleeping_;
    const uint64_t order = volume.physicsOrder_;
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
    volume.registered_ = false;
    const uint64_t order = volume.physicsOrder_;
    dropContactsOf(order);
    auto it = std::lower_bound(volumes_.begin(), volumes_.end(), order,
                               [](const Entry& e, uint64_t o) { return e.order < o; });
    if (it != volumes_.end() && it->order == order && it->volume) {
        it->volume.reset();
        ++removed_;
    }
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
    compactVolumes();
    const Gathered gathered = gatherActive();
    reserveForActive();
    if (gathered.anyMoving)
        findMovingPairs(gathered.sameVolumes);
    else
        sweep_.clear(); // nothing to compare against next time: rebuilt once something moves
    compareWithLastStep();
    deliverEvents();
}

void PhysicsWorld::compactVolumes() {
    if (removed_ > 0) {
        std::erase_if(volumes_, [](const Entry& e) { return !e.volume; });
        removed_ = 0;
    }
}

PhysicsWorld::Gathered PhysicsWorld::gatherActive() {
    // Each active volume's world shape, kept by the volume while it does not move. One placed at
    // infinity or NaN touches nothing.
    active_.clear();
    Gathered g{false, true};
    for (Entry& e : volumes_) {
        TriggerVolume* v = e.volume.get();
        if (!v)
            continue;
        if (!isLive(*v)) {
            if (!v->isDestroyed() && !v->node().activeInHierarchy())
                putToSleep(e, *v);
            continue;
        }
        const WorldShape& shape = v->cachedWorldShape();
        if (!isFinite(shape.boundsMin) || !isFinite(shape.boundsMax))
            continue;
        const size_t k = active_.size();
        g.sameVolumes = g.sameVolumes && k < lastActive_.size() && lastActive_[k].order == e.order;
        active_.push_back({v, e.order, &shape, v->shapeVersion(), v->movingBody, false, true});
        g.anyMoving = g.anyMoving || v->movingBody;
    }
    g.sameVolumes = g.sameVolumes && active_.size() == lastActive_.size();
    if (g.sameVolumes) {
        for (size_t k = 0; k < active_.size(); ++k) {
            Active& a = active_[k];
            Seen& seen = lastActive_[k];
            a.changed = a.shapeVersion != seen.shapeVersion || a.moving != seen.moving;
            seen.shapeVersion = a.shapeVersion;
            seen.moving = a.moving;
        }
    } else {
        lastActive_.clear();
        for (const Active& a : active_)
            lastActive_.push_back({a.order, a.shapeVersion, a.moving});
    }
    return g;
}

void PhysicsWorld::reserveForActive() {
    found_.clear();
    // Room for as many contacts, enters and exits as there are active volumes (several times what a
    // level has), set when the volumes first become that many, so the lists do not grow in the middle
    // of play. found_ and contacts_ trade places at every step, so both get it.
    if (found_.capacity() < active_.size() || contacts_.capacity() < active_.size()) {
        found_.reserve(2 * active_.size());
        contacts_.reserve(2 * active_.size());
        exits_.reserve(2 * active_.size());
        enters_.reserve(2 * active_.size());
    }
}

void PhysicsWorld::findMovingPairs(bool sameVolumes) {
    // Pairs with a moving side: each moving volume against the volumes whose x range can reach its own
    // (found by bisection in the list sorted by the left edge), a pair of two moving ones taken once, from
    // its earlier side. active_ is in creation order, so i < j gives first < second.
    float totalWidth = 0;
    for (const Active& a : active_)
        totalWidth += a.shape->boundsMax.x - a.shape->boundsMin.x;
    constexpr float wideFactor = 8;
    const float wideFrom = wideFactor * totalWidth / float(active_.size());
    wide_.clear();
    float widest = 0;
    for (size_t k = 0; k < active_.size(); ++k) {
        const float width = active_[k].shape->boundsMax.x - active_[k].shape->boundsMin.x;
        if (width > wideFrom) {
            active_[k].wide = true;
            wide_.push_back(uint32_t(k));
        } else {
            widest = std::max(widest, width);
        }
    }

    if (sameVolumes && sweep_.size() == active_.size()) {
        // Last step's order with this step's edges: bodies move a little per step, so insertion
        // puts the few that passed a neighbour back in place.
        for (Edge& edge : sweep_)
            edge = edgeOf(*active_[edge.index].shape, edge.index);
        for (size_t k = 1; k < sweep_.size(); ++k) {
            if (!(sweep_[k].minX < sweep_[k - 1].minX))
                continue; // in place, as nearly all are
            const Edge edge = sweep_[k];
            size_t at = k;
            for (; at > 0 && edge.minX < sweep_[at - 1].minX; --at)
                sweep_[at] = sweep_[at - 1];
            sweep_[at] = edge;
        }
    } else {
        sweep_.clear();
        for (size_t k = 0; k < active_.size(); ++k)
            sweep_.push_back(edgeOf(*active_[k].shape, uint32_t(k)));
        std::sort(sweep_.begin(), sweep_.end(), [](const Edge& a, const Edge& b) { return a.minX < b.minX; });
    }
    // Two volumes that are as they were touch as they did: only pairs with a changed side are
    // looked for, and the rest of the last step's contacts are kept.
    if (sameVolumes)
        carryUnchanged();
    for (size_t i = 0; i < active_.size(); ++i)
        if (active_[i].moving)
            findPairs(i, widest);
    std::sort(found_.begin(), found_.end());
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

void PhysicsWorld::findPairs(size_t i, float widest) {
    const Active& m = active_[i];
    const WorldShape& shape = *m.shape;
    auto byMinX = [](const Edge& e, float x) { return e.minX < x; };
    // No narrow volume that starts further left than this can reach the body.
    auto it = std::lower_bound(sweep_.begin(), sweep_.end(), shape.boundsMin.x - widest, byMinX);
    const Vec3 lo = shape.boundsMin, hi = shape.boundsMax;
    for (; it != sweep_.end() && it->minX <= hi.x; ++it) {
        // The bounds test, on the packed copy: most candidates along x are apart in x, y or z. Written
        // so that a NaN reads as apart.
        if (!(lo.x <= it->maxX && lo.y <= it->maxY && it->minY <= hi.y && lo.z <= it->maxZ &&
              it->minZ <= hi.z))
            continue;
        const Active& o = active_[it->index];
        if (!o.wide && (m.changed || o.changed))
            record(i, it->index);
    }
    for (const uint32_t j : wide_)
        if (m.changed || active_[j].changed)
            record(i, j);
}

void PhysicsWorld::carryUnchanged() {
    for (const Contact& c : contacts_) {
        const Active& a = active_[c.activeA];
        const Active& b = active_[c.activeB];
        if (!a.changed && !b.changed && (a.moving || b.moving))
            found_.push_back(c);
    }
}

void PhysicsWorld::record(size_t i, size_t j) {
    const Active& m = active_[i];
    const Active& o = active_[j];
    if (j == i || (o.moving && j < i))
        return;
    // The bounds test of overlaps, here where it can be inlined: most candidates of the sweep along x
    // are apart in y or z. Written so that a NaN reads as apart, as there.
    const WorldShape& a = *m.shape;
    const WorldShape& b = *o.shape;
    if (!(a.boundsMin.y <= b.boundsMax.y && b.boundsMin.y <= a.boundsMax.y &&
          a.boundsMin.z <= b.boundsMax.z && b.boundsMin.z <= a.boundsMax.z &&
          a.boundsMin.x <= b.boundsMax.x && b.boundsMin.x <= a.boundsMax.x))
        return;
    if (!a.overlaps(b))
        return;
    const Active& earlier = i < j ? m : o;
    const Active& later = i < j ? o : m;
    found_.push_back({earlier.order, later.order, Ref<TriggerVolume>(earlier.volume),
                      Ref<TriggerVolume>(later.volume), uint32_t(std::min(i, j)), uint32_t(std::max(i, j))});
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
