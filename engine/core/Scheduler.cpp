#include "engine/core/Scheduler.h"

#include <algorithm>

namespace sk {

void Scheduler::released(ObjectRegistry::Handle handle) const {
    // An owner already deleted has nothing left to count.
    if (const Object* o = objects_.resolve(handle.slot, handle.generation))
        if (o->scheduled_ > 0)
            --o->scheduled_;
}

void Scheduler::callAfter(const Object& owner, float delay, std::function<void()> fn) {
    if (owner.isDestroyed())
        return;
    calls_.push_back({owner.id(), owner.handle(), now_ + std::max(0.0f, delay), order_++, std::move(fn)});
    ++owner.scheduled_;
}

void Scheduler::cancelCalls(const Object& owner) {
    if (owner.scheduled_ == 0)
        return;
    std::erase_if(calls_, [&](const Call& c) {
        if (c.owner != owner.id())
            return false;
        released(c.handle);
        return true;
    });
}

bool Scheduler::hasPendingCalls(const Object& owner) const {
    return std::any_of(calls_.begin(), calls_.end(), [&](const Call& c) { return c.owner == owner.id(); });
}

Scheduler::RoutineId Scheduler::startRoutine(const Object& owner, std::function<bool()> step) {
    const RoutineId id = nextRoutine_++;
    if (!owner.isDestroyed()) {
        routines_.push_back({id, owner.id(), owner.handle(), std::move(step)});
        ++owner.scheduled_;
    }
    return id;
}

void Scheduler::stopRoutine(RoutineId id) {
    for (auto& r : routines_)
        if (r.id == id)
            r.stopped = true;
}

void Scheduler::stopRoutines(const Object& owner) {
    if (owner.scheduled_ == 0)
        return;
    for (auto& r : routines_)
        if (r.owner == owner.id())
            r.stopped = true;
}

bool Scheduler::isRunning(RoutineId id) const {
    return std::any_of(routines_.begin(), routines_.end(),
                       [&](const Routine& r) { return r.id == id && !r.stopped; });
}

void Scheduler::dropOwner(const Object& owner) {
    if (owner.scheduled_ == 0)
        return;
    cancelCalls(owner);
    stopRoutines(owner);
}

void Scheduler::runDueCalls(double now) {
    now_ = now;
    if (std::none_of(calls_.begin(), calls_.end(), [&](const Call& c) { return !(c.due > now); }))
        return;
    // Calls made by a running call wait for the next frame, even with no delay, so a call that
    // schedules itself again cannot spin inside one frame.
    std::vector<Call> due;
    size_t kept = 0;
    for (size_t i = 0; i < calls_.size(); ++i) {
        if (calls_[i].due > now) {
            if (kept != i)
                calls_[kept] = std::move(calls_[i]);
            ++kept;
        } else {
            released(calls_[i].handle);
            due.push_back(std::move(calls_[i]));
        }
    }
    calls_.erase(calls_.begin() + long(kept), calls_.end());
    // Orders are unique, so this is the order of due time, then of scheduling.
    std::sort(due.begin(), due.end(), [](const Call& a, const Call& b) {
        return a.due != b.due ? a.due < b.due : a.order < b.order;
    });
    for (auto& c : due) {
        const Object* o = objects_.resolve(c.handle.slot, c.handle.generation);
        // A call whose owner was destroyed in the meantime (even earlier in this loop) never runs.
        if (!o || o->isDestroyed())
            continue;
        c.fn();
    }
}

void Scheduler::runRoutines() {
    // Routines started during this pass run from the next frame on.
    const size_t count = routines_.size();
    for (size_t i = 0; i < count && i < routines_.size(); ++i) {
        if (routines_[i].stopped)
            continue;
        // Taken out while it runs (the step may start routines and grow the vector), then put back:
        // moving it, unlike copying, allocates nothing.
        auto step = std::move(routines_[i].step);
        const bool more = step();
        routines_[i].step = std::move(step);
        if (!more)
            routines_[i].stopped = true;
    }
    std::erase_if(routines_, [this](const Routine& r) {
        if (!r.stopped)
            return false;
        released(r.handle);
        return true;
    });
}

} // namespace sk
