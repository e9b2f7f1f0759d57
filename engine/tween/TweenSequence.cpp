/*
 * Plays tweens and callbacks, kept in a list sorted by time, as one tween. Until the timeline
 * starts, the adding methods fill the list and stretch the duration to cover it. After that render
 * walks the list from the front on each call and gives the tweens it has reached their own local
 * time. Nested tweens point back to the sequence with a plain pointer, which release and the
 * destructor clear.
 */
#include "engine/tween/TweenSequence.h"

#include "engine/core/Log.h"
#include "engine/core/World.h"
#include "engine/tween/TweenAllocator.h"
#include "engine/tween/TweenManager.h"

#include <algorithm>
#include <cmath>
#include <string>

namespace sk {

TweenSequence::TweenSequence() : Tween(0) {}

TweenSequence::~TweenSequence() {
    // Never run nor killed: what it held may outlive it.
    for (const Item& item : items_)
        if (item.tween && item.tween->parent_ == this)
            item.tween->parent_ = nullptr;
}

std::shared_ptr<TweenSequence> TweenSequence::create(SceneNode& owner) {
    auto sequence = std::allocate_shared<TweenSequence>(TweenAllocator<TweenSequence>());
    sequence->setTarget(&owner);
    // The manager's list holds a reference too, so the sequence runs on when the caller drops the
    // returned pointer.
    owner.world().tweens().add(sequence);
    return sequence;
}

bool TweenSequence::canAdd(const char* what) const {
    if (!started())
        return true;
    Log::warn(std::string("TweenSequence: ") + what + " ignored, the sequence has already started or ended");
    return false;
}

void TweenSequence::place(Item item) {
    // Finds the first item strictly later: a new one at 1 among items at 0, 1, 1, 2 goes just
    // before the 2.
    const auto at = std::upper_bound(items_.begin(), items_.end(), item.at,
                                     [](double t, const Item& other) { return t < other.at; });
    items_.insert(at, std::move(item));
}

namespace {

double sanitizeTime(float atTime, const char* what) {
    if (!std::isfinite(atTime)) {
        Log::warn(std::string("TweenSequence: ") + what + " at a time that is not a number; 0 is used");
        return 0;
    }
    return std::max(0.0f, atTime);
}

} // namespace

TweenSequence& TweenSequence::insert(float atTime, const TweenPtr& tween) {
    if (!canAdd("adding a tween"))
        return *this;
    if (!tween) {
        Log::warn("TweenSequence: a missing tween was not added");
        return *this;
    }
    // contains(this) refuses the sequence itself and keeps two sequences from holding each other.
    if (!tween->isActive() || tween->isNested() || tween->contains(this)) {
        Log::warn("TweenSequence: a tween that has ended, is in a sequence already or holds this sequence "
                  "was not added");
        return *this;
    }
    const double at = sanitizeTime(atTime, "a tween");
    // The manager stops advancing a nested tween and drops it at the end of an update.
    tween->nested_ = true;
    tween->parent_ = this;
    tween->rewind();
    // A 2 second tween with a delay of 0.5, placed at 1, needs a timeline of at least 3.5.
    setDuration(std::max(exactDuration(), at + tween->length()));
    place(Item{at, tween, nullptr, false});
    return *this;
}

TweenSequence& TweenSequence::append(const TweenPtr& tween) {
    return insert(float(exactDuration()), tween);
}

TweenSequence& TweenSequence::appendInterval(float seconds) {
    if (!canAdd("an interval"))
        return *this;
    if (!std::isfinite(seconds)) {
        Log::warn("TweenSequence: an interval that is not a number of seconds was not added");
        return *this;
    }
    // No item is stored: a pause is only a longer duration, from which the next append starts.
    setDuration(exactDuration() + std::max(0.0f, seconds));
    return *this;
}

TweenSequence& TweenSequence::insertCallback(float atTime, Callback fn) {
    if (!canAdd("a callback"))
        return *this;
    const double at = sanitizeTime(atTime, "a callback");
    setDuration(std::max(exactDuration(), at));
    place(Item{at, nullptr, std::move(fn), false});
    return *this;
}

TweenSequence& TweenSequence::appendCallback(Callback fn) {
    return insertCallback(float(exactDuration()), std::move(fn));
}

void TweenSequence::render(double time) {
    // Items are in order of their place, so everything the timeline has passed runs in time order: a
    // tween placed after another starts from where that one ended, and callbacks fire in turn.
    for (size_t i = 0; i < items_.size() && isActive(); ++i) {
        Item& item = items_[i];
        // With the leeway, a time of 0.999995 already reaches an item at 1.
        if (item.at > time + epsilon)
            break;
        if (!item.tween) {
            if (!item.fired) {
                // Later frames pass this item again; the mark keeps it from firing twice.
                item.fired = true;
                invoke(item.call, "a sequence callback");
            }
            continue;
        }
        // The step may end this sequence and empty items_, so this copy keeps the tween alive
        // until it returns.
        const TweenPtr nested = item.tween;
        nested->step(time - item.at);
    }
}

void TweenSequence::release() {
    // Emptied first, so that code set off by the kills below finds no items here.
    auto items = std::move(items_);
    items_.clear();
    for (const Item& item : items)
        if (item.tween) {
            item.tween->parent_ = nullptr;
            item.tween->kill();
        }
    Tween::release();
}

bool TweenSequence::contains(const Tween* other) const {
    if (other == this)
        return true;
    for (const Item& item : items_)
        if (item.tween && item.tween->contains(other))
            return true;
    return false;
}

} // namespace sk
