#include "engine/core/World.h"

#include "engine/core/Log.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>

namespace sk {

SceneNode& Prefab::instantiate(World& world, SceneNode* parent) const {
    return world.instantiate(shared_from_this(), parent);
}

World::World() : scheduler_(objects_) {
    root_.reset(new SceneNode(*this, ""));
    addEngineSubsystems();
}

World::~World() {
    // Nodes go before the subsystems their components may reach while being deleted; then the
    // subsystems, the last added first, while the world still exists for what their callbacks reach.
    root_.reset();
    while (!subsystems_.empty())
        subsystems_.pop_back();
}

void World::addSubsystem(std::unique_ptr<Subsystem> subsystem) {
    if (!subsystem) {
        Log::warn("World::addSubsystem: no subsystem given; nothing was added");
        return;
    }
    subsystems_.push_back(std::move(subsystem));
}

SceneNode& World::createNode(std::string name, SceneNode* parent) {
    SceneNode* owner = parent ? parent : root_.get();
    owner->children_.push_back(std::unique_ptr<SceneNode>(new SceneNode(*this, std::move(name))));
    SceneNode& node = *owner->children_.back();
    node.parent_ = owner;
    node.activeInHierarchy_ = owner->activeInHierarchy_;
    ++nodeCount_;
    return node;
}

SceneNode& World::instantiate(const PrefabPtr& prefab, SceneNode* parent) {
    SceneNode& node = createNode(prefab->name(), parent);
    node.prefab_ = prefab;
    prefab->build(node);
    return node;
}

SceneNode& World::instantiate(const SceneNode& original, SceneNode* parent) {
    SceneNode& copy = original.prefab_ ? instantiate(original.prefab_, parent) : copyNode(original, parent);
    copy.setName(original.name());
    copy.setTag(original.tag());
    copy.setActive(original.activeSelf());
    copy.setLocalPosition(original.localPosition());
    copy.setLocalRotation(original.localRotation());
    copy.setLocalScale(original.localScale());
    return copy;
}

SceneNode& World::instantiate(const SceneNode& original, Vec3 position, Quat rotation, SceneNode* parent) {
    SceneNode& copy = instantiate(original, parent);
    copy.setPosition(position);
    copy.setRotation(rotation);
    return copy;
}

SceneNode& World::copyNode(const SceneNode& original, SceneNode* parent) {
    // Taken first: the copy may be going under the original itself.
    std::vector<const Component*> components;
    for (const auto& c : original.components_)
        if (!c->isDestroyed())
            components.push_back(c.get());
    std::vector<const SceneNode*> children;
    for (const auto& ch : original.children_)
        if (!ch->isDestroyed())
            children.push_back(ch.get());

    SceneNode& copy = createNode(original.name(), parent);
    for (const Component* c : components) {
        std::unique_ptr<Component> cloned = c->clone();
        if (!cloned) {
            const std::string message = "instantiate: a component of node \"" + original.name() +
                                        "\" cannot be copied; the copy goes without it";
            Log::warn(message);
#ifndef NDEBUG
            // A copy without its game components looks right and misbehaves later: stop where it is made.
            std::fprintf(stderr, "%s (make the template a prefab root)\n", message.c_str());
            std::abort();
#endif
            continue;
        }
        cloned->setEnabled(c->enabled());
        // The copy is of the same kind, so it has the original's hooks.
        copy.attach(std::move(cloned), c->hooks_);
    }
    for (const SceneNode* child : children)
        instantiate(*child, &copy);
    return copy;
}

SceneNode* World::findNode(std::string_view name) const {
    std::vector<const SceneNode*> stack;
    for (auto it = root_->children_.rbegin(); it != root_->children_.rend(); ++it)
        stack.push_back(it->get());
    while (!stack.empty()) {
        const SceneNode* n = stack.back();
        stack.pop_back();
        if (n->isDestroyed())
            continue; // and so is all below it
        if (n->name() == name)
            return const_cast<SceneNode*>(n);
        for (auto it = n->children_.rbegin(); it != n->children_.rend(); ++it)
            stack.push_back(it->get());
    }
    return nullptr;
}

void World::registerComponent(Component& component) {
    const Ref<Component> ref(&component);
    component.registration_ = nextRegistration_++;
    components_.push_back({ref, component.registration_});
    if (component.hooks_ & Component::UpdateHook)
        updating_.entries.push_back({ref, component.registration_});
    if (component.hooks_ & Component::FixedUpdateHook)
        fixedUpdating_.entries.push_back({ref, component.registration_});
    if (component.hooks_ & Component::AllHooks) {
        component.waitOrder_ = nextWaitOrder_++;
        mayStart(component);
    }
}

void World::markDestroyed(SceneNode& node) {
    node.destroyed_ = true;
    for (size_t i = 0; i < subsystems_.size(); ++i)
        subsystems_[i]->onNodeDestroyed(node);
    // What is tied to the node ends with it. Always the first tie: ending one may cut others.
    while (NodeLink* link = node.links_) {
        link->unlink();
        link->linkedNodeDestroyed();
    }
    scheduler_.dropOwner(node);
    for (auto& c : node.components_) {
        c->destroyed_ = true;
        scheduler_.dropOwner(*c);
    }
    for (auto& child : node.children_)
        markDestroyed(*child);
}

void World::destroy(SceneNode& node) {
    if (node.isDestroyed() || &node == root_.get())
        return;
    markDestroyed(node);
    pendingNodes_.push_back(Ref<SceneNode>(&node));
}

void World::destroy(Component& component) {
    if (component.isDestroyed())
        return;
    component.destroyed_ = true;
    scheduler_.dropOwner(component);
    pendingComponents_.push_back(Ref<Component>(&component));
}

void World::destroyChildren(SceneNode& node) {
    for (auto& child : node.children_)
        destroy(*child);
}

void World::recycle(SceneNode& root, std::initializer_list<Object*> renewed) {
    if (root.isDestroyed() || &root == root_.get())
        return;
    releaseNode(root);
    // After the scheduler has let go of them under their old handles.
    for (Object* o : renewed)
        if (o && !o->isDestroyed())
            o->renew();
    reorderNode(root);
    // The emptied places are closed once they make up a quarter of the list, not at every reuse.
    if (componentGaps_ * 4 > components_.size()) {
        std::erase_if(components_, [](const Hooked& h) { return !h.component; });
        componentGaps_ = 0;
    }
    closeGaps(updating_);
    closeGaps(fixedUpdating_);
}

void World::releaseNode(SceneNode& node) {
    for (size_t i = 0; i < subsystems_.size(); ++i)
        subsystems_[i]->onNodeRecycled(node);
    // Ending one tie may cut others on the same node, so the search starts over each time.
    for (;;) {
        NodeLink* link = node.links_;
        while (link && !link->endsOnRecycle())
            link = link->next_;
        if (!link)
            break;
        link->unlink();
        link->linkedNodeDestroyed();
    }
    scheduler_.dropOwner(node);
    for (auto& c : node.components_)
        scheduler_.dropOwner(*c);
    for (auto& child : node.children_)
        releaseNode(*child);
}

void World::reorderNode(SceneNode& node) {
    const auto vacate = [](std::vector<Hooked>& entries, uint64_t order) {
        const auto it = std::lower_bound(entries.begin(), entries.end(), order,
                                         [](const Hooked& h, uint64_t o) { return h.order < o; });
        if (it != entries.end() && it->order == order)
            it->component.reset();
    };
    for (auto& owned : node.components_) {
        Component& c = *owned;
        if (c.isDestroyed())
            continue;
        const uint64_t old = c.registration_;
        vacate(components_, old);
        ++componentGaps_;
        c.registration_ = nextRegistration_++;
        components_.push_back({Ref<Component>(&c), c.registration_});
        for (auto [hook, list] : {std::pair{Component::UpdateHook, &updating_},
                                  std::pair{Component::FixedUpdateHook, &fixedUpdating_}}) {
            if (!(c.hooks_ & hook))
                continue;
            vacate(list->entries, old);
            list->hasGaps = true;
            if (node.activeInHierarchy_) {
                c.asleep_ &= uint8_t(~hook);
                putBack(*list, c);
            } else {
                c.asleep_ |= hook;
            }
        }
    }
    for (auto& child : node.children_)
        reorderNode(*child);
}

void World::flushDestroyed() {
    if (pendingNodes_.empty() && pendingComponents_.empty())
        return;
    // The lists are kept between frames so that destroying allocates nothing; a flush from inside a
    // destruction hook (a nested frame) uses lists of its own.
    std::vector<Ref<Component>> ownComponents;
    std::vector<Ref<SceneNode>> ownNodes;
    std::vector<SceneNode*> ownStack;
    const bool nested = flushing_;
    flushing_ = true;
    auto& components = nested ? ownComponents : flushComponents_;
    auto& nodes = nested ? ownNodes : flushNodes_;
    auto& stack = nested ? ownStack : flushStack_;
    // Destruction hooks may destroy more; keep going until nothing is pending.
    while (!pendingNodes_.empty() || !pendingComponents_.empty()) {
        components.swap(pendingComponents_);
        for (auto& ref : components) {
            Component* c = ref.get();
            if (!c)
                continue;
            c->onDestroy();
            auto& list = c->node().components_;
            std::erase_if(list, [&](const auto& owned) { return owned.get() == c; });
        }
        components.clear();
        nodes.swap(pendingNodes_);
        for (auto& ref : nodes) {
            SceneNode* n = ref.get();
            if (!n || !n->parent_)
                continue; // already gone with a destroyed parent
            stack.assign(1, n);
            while (!stack.empty()) {
                SceneNode* s = stack.back();
                stack.pop_back();
                for (auto& c : s->components_)
                    c->onDestroy();
                --nodeCount_;
                for (auto& ch : s->children_)
                    stack.push_back(ch.get());
            }
            auto& siblings = n->parent_->children_;
            std::erase_if(siblings, [&](const auto& owned) { return owned.get() == n; });
        }
        nodes.clear();
    }
    flushing_ = nested;
    std::erase_if(components_, [](const Hooked& h) { return !h.component; });
    componentGaps_ = 0;
    updating_.hasGaps = true;
    fixedUpdating_.hasGaps = true;
    closeGaps(updating_);
    closeGaps(fixedUpdating_);
}

template <class Call>
void World::runHook(HookList& list, uint8_t hook, Call call) {
    // Only those there when the loop began: one added meanwhile waits for the next one.
    size_t i = 0;
    size_t end = list.entries.size();
    list.cursors.push_back({&i, &end});
    for (; i < end; ++i) {
        Component* c = list.entries[i].component.get();
        if (!c)
            continue;
        if (!c->node_->activeInHierarchy_) {
            c->asleep_ |= hook;
            list.entries[i].component.reset();
            list.hasGaps = true;
            continue;
        }
        if (runsNow(*c))
            call(*c);
    }
    list.cursors.pop_back();
    closeGaps(list);
}

void World::closeGaps(HookList& list) {
    // Never under a running loop, whose places would shift.
    if (!list.hasGaps || !list.cursors.empty())
        return;
    std::erase_if(list.entries, [](const Hooked& h) { return !h.component; });
    list.hasGaps = false;
}

void World::putBack(HookList& list, Component& component) {
    auto& entries = list.entries;
    const auto it = std::lower_bound(entries.begin(), entries.end(), component.registration_,
                                     [](const Hooked& h, uint64_t order) { return h.order < order; });
    if (it != entries.end() && it->order == component.registration_) {
        it->component = Ref<Component>(&component); // its emptied place is still there
        return;
    }
    const size_t at = size_t(it - entries.begin());
    entries.insert(it, {Ref<Component>(&component), component.registration_});
    // A loop already past this place has had this component's turn; one before it is yet to come.
    for (const HookList::Cursor& cursor : list.cursors) {
        if (at <= *cursor.at)
            ++*cursor.at;
        if (at <= *cursor.end)
            ++*cursor.end;
    }
}

void World::wake(SceneNode& node) {
    for (const auto& owned : node.components_) {
        Component& c = *owned;
        mayStart(c);
        if (c.asleep_ & Component::UpdateHook)
            putBack(updating_, c);
        if (c.asleep_ & Component::FixedUpdateHook)
            putBack(fixedUpdating_, c);
        c.asleep_ = 0;
    }
    // What sleeps elsewhere (a volume the contact pass left out) is tied to the node. Each may untie
    // itself, so the next one is read before the call.
    for (NodeLink* link = node.links_; link;) {
        NodeLink* next = link->next_;
        link->linkedNodeActivated();
        link = next;
    }
}

void World::mayStart(Component& component) {
    if (component.started_ || component.destroyed_ || component.waitOrder_ == 0)
        return;
    ready_.push_back({component.waitOrder_, Ref<Component>(&component)});
    std::push_heap(ready_.begin(), ready_.end(), laterTurn);
}

void World::startComponents() {
    // Those waiting get their turns in the order they were made, each started if it is enabled and
    // active when its turn comes. onStart may make more components (they wait for the next pass) and
    // enable or activate others: one whose turn is still to come starts in this pass, one whose turn
    // has passed in the next. A pass started from inside an onStart (a nested frame) takes only the
    // components made since the pass it runs inside began.
    if (ready_.empty())
        return;
    const uint64_t from = passEnd_;
    const uint64_t end = nextWaitOrder_;
    passEnd_ = end;
    const size_t deferredMark = deferred_.size();
    uint64_t next = from; // the first turn still to come
    while (!ready_.empty()) {
        const Waiting& top = ready_.front();
        if (top.order >= end)
            break;
        std::pop_heap(ready_.begin(), ready_.end(), laterTurn);
        Waiting w = std::move(ready_.back());
        ready_.pop_back();
        if (w.order < next) {
            // Its turn has passed (or is the outer pass's): for the next pass, if still waiting then.
            if (Component* c = w.component.get(); c && !c->started_ && !c->destroyed_)
                deferred_.push_back(std::move(w));
            continue;
        }
        next = w.order + 1;
        Component* c = w.component.get();
        if (!c || c->destroyed_ || c->started_)
            continue;
        if (c->enabled_ && c->node_->activeInHierarchy_) {
            c->started_ = true;
            c->onStart();
        }
    }
    for (size_t i = deferredMark; i < deferred_.size(); ++i) {
        ready_.push_back(std::move(deferred_[i]));
        std::push_heap(ready_.begin(), ready_.end(), laterTurn);
    }
    deferred_.resize(deferredMark);
    passEnd_ = from;
}

void World::runFixedStep() {
    time_.inFixedStep = true;
    time_.deltaTime = Time::fixedDeltaTime;
    runHook(fixedUpdating_, Component::FixedUpdateHook,
            [](Component& c) { c.fixedUpdate(Time::fixedDeltaTime); });
    // Only those there when the step began: one added meanwhile starts with the next step.
    const size_t parts = subsystems_.size();
    for (size_t i = 0; i < parts; ++i)
        subsystems_[i]->onFixedStep();
    time_.fixedTime += Time::fixedDeltaTime;
    ++time_.fixedStepCount;
    time_.inFixedStep = false;
}

void World::frame(float realSeconds) {
    if (paused_ || !(realSeconds >= 0)) {
        input_.endFrame();
        return;
    }
    if (frozen_) {
        frozenFrame();
        return;
    }
    const float dt = std::min(realSeconds, Time::maxDeltaTime);
    startComponents();

    // Fixed steps catch up with play time; a long frame runs several, bounded so a stall cannot spiral.
    accumulator_ += dt;
    int steps = 0;
    while (accumulator_ + 1e-9 >= Time::fixedDeltaTime && steps < Time::maxStepsPerFrame) {
        accumulator_ -= Time::fixedDeltaTime;
        runFixedStep();
        ++steps;
    }
    if (steps == Time::maxStepsPerFrame)
        accumulator_ = std::min(accumulator_, double(Time::fixedDeltaTime));

    time_.time += dt;
    time_.deltaTime = dt;
    scheduler_.setNow(time_.time);

    const size_t parts = subsystems_.size();
    for (size_t i = 0; i < parts; ++i)
        subsystems_[i]->onBeforeUpdate(dt);
    startComponents();
    runHook(updating_, Component::UpdateHook, [dt](Component& c) { c.update(dt); });
    scheduler_.runDueCalls(time_.time);
    scheduler_.runRoutines();
    for (size_t i = 0; i < parts; ++i)
        subsystems_[i]->onFrame(dt);
    flushDestroyed();
    input_.endFrame();
    ++time_.frameCount;
}

void World::advance(double seconds) {
    const float dt = 1.0f / Time::headlessFrameRate;
    const long frames = std::lround(seconds * Time::headlessFrameRate);
    for (long i = 0; i < frames; ++i)
        frame(dt);
}

} // namespace sk
