#include "engine/core/Scheduler.h"

#include <algorithm>

namespace sk {

void Scheduler::callAfter(const Object& owner, float delay, std::function<void()> fn) {
    if (owner.isDestroyed())
        return;
    calls_.push_back({owner.id(), owner.handle(), now_ + std::max(0.0f, delay), order_++, std::move(fn)});
}

void Scheduler::cancelCalls(const Object& owner) {
    std::erase_if(calls_, [&](const Call& c) { return c.owner == owner.id(); });
}

bool Scheduler::hasPendingCalls(const Object& owner) const {
    return std::any_of(calls_.begin(), calls_.end(), [&](const Call& c) { return c.owner == owner.id(); });
}

Scheduler::RoutineId Scheduler::startRoutine(const Object& owner, std::function<bool()> step) {
    const RoutineId id = nextRoutine_++;
    if (!owner.isDestroyed())
        routines_.push_back({id, owner.id(), std::move(step)});
    return id;
}

void Scheduler::stopRoutine(RoutineId id) {
    for (auto& r : routines_)
        if (r.id == id)
            r.stopped = true;
}

void Scheduler::stopRoutines(const Object& owner) {
    for (auto& r : routines_)
        if (r.owner == owner.id())
            r.stopped = true;
}

bool Scheduler::isRunning(RoutineId id) const {
    return std::any_of(routines_.begin(), routines_.end(),
                       [&](const Routine& r) { return r.id == id && !r.stopped; });
}

void Scheduler::dropOwner(const Object& owner) {
    cancelCalls(owner);
    stopRoutines(owner);
}

void Scheduler::runDueCalls(double now) {
    now_ = now;
    // Calls made by a running call wait for the next frame, even with no delay, so a call that
    // schedules itself again cannot spin inside one frame.
    std::vector<Call> due;
    auto split =
        std::stable_partition(calls_.begin(), calls_.end(), [&](const Call& c) { return c.due > now; });
    due.assign(std::make_move_iterator(split), std::make_move_iterator(calls_.end()));
    calls_.erase(split, calls_.end());
    std::stable_sort(due.begin(), due.end(), [](const Call& a, const Call& b) {
        return a.due != b.due ? a.due < b.due : a.order < b.order;
    });
    for (auto& c : due) {
        const Object* o = ObjectRegistry::instance().resolve(c.handle.slot, c.handle.generation);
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
        // Copy: the step may start routines and grow the vector.
        auto step = routines_[i].step;
        if (!step())
            routines_[i].stopped = true;
    }
    std::erase_if(routines_, [](const Routine& r) { return r.stopped; });
}

} // namespace sk
