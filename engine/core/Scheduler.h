#pragma once
// Timed calls after a delay and routines that resume once per frame, each tied to an owner object.

#include "engine/core/Object.h"
#include "engine/core/Ref.h"

#include <cstdint>
#include <functional>
#include <vector>

namespace sk {

class Scheduler {
  public:
    using RoutineId = uint64_t;

    // The scheduler of one world, whose registry finds the owners again.
    explicit Scheduler(const ObjectRegistry& objects) : objects_(objects) {}

    // Calls `fn` once `delay` seconds of play from now (at the first frame end at or after that time).
    // Dropped if the owner is destroyed first; kept while the owner is merely inactive.
    void callAfter(const Object& owner, float delay, std::function<void()> fn);
    // A member function of `target` after `delay` seconds: the engine's timed call by name.
    template <class T>
    void invoke(T& target, void (T::*method)(), float delay) {
        Ref<T> ref(&target);
        callAfter(target, delay, [ref, method] {
            if (T* t = ref.get())
                (t->*method)();
        });
    }
    // Drops every pending timed call of `owner`.
    void cancelCalls(const Object& owner);
    bool hasPendingCalls(const Object& owner) const;

    // Runs `step` once per frame, the first time in the frame it was started, until it returns false,
    // is stopped, or its owner is destroyed.
    RoutineId startRoutine(const Object& owner, std::function<bool()> step);
    void stopRoutine(RoutineId id);
    void stopRoutines(const Object& owner);
    bool isRunning(RoutineId id) const;

    // Drops everything owned by `owner` (its destruction).
    void dropOwner(const Object& owner);

    // Called by the frame loop.
    void runDueCalls(double now);
    void runRoutines();
    void setNow(double now) { now_ = now; }

    size_t pendingCallCount() const { return calls_.size(); }

  private:
    struct Call {
        ObjectId owner;
        ObjectRegistry::Handle handle;
        double due;
        uint64_t order;
        std::function<void()> fn;
    };
    struct Routine {
        RoutineId id;
        ObjectId owner;
        ObjectRegistry::Handle handle;
        std::function<bool()> step;
        bool stopped = false;
    };
    // One timed call or routine of the owner behind `handle` has left the scheduler.
    void released(ObjectRegistry::Handle handle) const;
    const ObjectRegistry& objects_;
    std::vector<Call> calls_;
    std::vector<Routine> routines_;
    double now_ = 0;
    uint64_t order_ = 0;
    RoutineId nextRoutine_ = 1;
};

} // namespace sk
