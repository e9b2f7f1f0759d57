/*
 * Takes a tween from Delaying through Running to Complete or Killed. step waits out the delay,
 * calls start once per run, then render at each step, and ends in finish; kill ends it early, with
 * or without the final value. Driver functions run inside start and render and may kill the tween
 * themselves, so busy_ marks that time and release waits until they have returned.
 */
#include "engine/tween/Tween.h"

#include "engine/core/Log.h"
#include "engine/scene/Material.h"
#include "engine/tween/TweenSequence.h"

#include <algorithm>
#include <cmath>
#include <exception>
#include <string>

namespace sk {

namespace {

double sanitizeSeconds(float seconds, const char* what) {
    // An infinite duration would never be reached. Negative times become 0 below.
    if (!std::isfinite(seconds)) {
        Log::warn(std::string("Tween: ") + what + " is not a number of seconds; 0 is used");
        return 0;
    }
    return std::max(0.0f, seconds);
}

} // namespace

Tween::Tween(float seconds, Driver driver)
    : duration_(sanitizeSeconds(seconds, "duration")), driver_(std::move(driver)) {}

Tween::~Tween() = default;

Tween& Tween::setDelay(float seconds) {
    delay_ = sanitizeSeconds(seconds, "delay");
    return *this;
}

Tween& Tween::onComplete(Callback fn) {
    // An ended tween drops the callback, so whatever it captured is not held.
    if (isActive())
        onComplete_ = std::move(fn);
    return *this;
}

Tween& Tween::setTarget(SceneNode* node) {
    target_ = node;
    // Remembered apart from the reference, so stillValid can tell a tween that never had a node
    // from one whose node has gone.
    hasTarget_ = node != nullptr;
    if (node && isActive())
        NodeLink::link(*node);
    else
        NodeLink::unlink();
    return *this;
}

Tween& Tween::setMaterial(const std::shared_ptr<Material>& material) {
    hasMaterial_ = material != nullptr;
    if (material && isActive())
        MaterialLink::link(*material);
    else
        MaterialLink::unlink();
    return *this;
}

namespace {
// Tells a tween's tie to its node from the other kinds of tie.
const char tweenLinkTag = 0;
} // namespace

const void* Tween::linkKind() const {
    return &tweenLinkTag;
}

// The tag's address identifies the kind, and it must match before the cast, since other links are
// not tweens.
Tween* Tween::fromLink(NodeLink& link) {
    return link.linkKind() == &tweenLinkTag ? static_cast<Tween*>(&link) : nullptr;
}

bool Tween::runBy(const TweenManager& manager) const {
    // Each sequence on the way up must still be running: one that has ended (or is ending within its
    // own step) no longer passes kills to its contents.
    const Tween* t = this;
    while (t->nested_) {
        if (!t->isActive() || !t->parent_)
            return false;
        t = t->parent_;
    }
    return t->isActive() && t->manager_ == &manager;
}

void Tween::invoke(const Callback& fn, const char* what) {
    if (!fn)
        return;
    try {
        fn();
    } catch (const std::exception& e) {
        Log::warn(std::string("Tween: ") + what + " failed: " + e.what());
    } catch (...) {
        Log::warn(std::string("Tween: ") + what + " failed");
    }
}

bool Tween::stillValid() const {
    if (hasTarget_ && !target_.alive())
        return false;
    // Its tie is cut when the material goes.
    if (hasMaterial_ && !linkedMaterial())
        return false;
    return !driver_.valid || driver_.valid();
}

void Tween::start() {
    if (!driver_.begin)
        return;
    try {
        driver_.begin();
    } catch (...) {
        Log::warn("Tween: reading the start value failed; the tween is stopped");
        // Only the phase is set here: the caller, step or finishNow, sees the tween inactive and
        // releases it.
        phase_ = Phase::Killed;
    }
}

void Tween::render(double time) {
    if (!driver_.apply)
        return;
    const double t = duration_ > 0 ? std::clamp(time / duration_, 0.0, 1.0) : 1.0;
    try {
        driver_.apply(ease(float(t)));
    } catch (...) {
        Log::warn("Tween: writing a value failed; the tween is stopped");
        phase_ = Phase::Killed;
    }
}

void Tween::release() {
    // Callbacks may hold the last references to the game objects (or to this tween): let them go.
    driver_ = {};
    onComplete_ = nullptr;
    NodeLink::unlink();
    MaterialLink::unlink();
}

// Resets the timing only: the start value is read again on the next run, but callbacks that
// release dropped do not come back.
void Tween::rewind() {
    phase_ = Phase::Delaying;
    clock_ = 0;
    elapsed_ = 0;
    finishRequested_ = false;
}

void Tween::step(double clock) {
    if (!isActive())
        return;
    if (!stillValid()) {
        kill();
        return;
    }
    busy_ = true;
    if (phase_ == Phase::Delaying) {
        // The epsilon lets a clock that is a rounding error short of the delay count as there.
        if (clock + epsilon < delay_) {
            busy_ = false;
            return;
        }
        phase_ = Phase::Running;
        start();
    }
    if (isActive()) {
        // Time past the delay, held at the duration: with a delay of 0.5 and a duration of 1,
        // clock 1.2 renders 0.7 and clock 2 renders 1.
        double run = std::max(0.0, clock - delay_);
        if (run + epsilon >= duration_)
            run = duration_;
        elapsed_ = run;
        render(run);
        // kill(true) from inside a callback of this step: finish the timeline now.
        if (isActive() && finishRequested_ && run < duration_) {
            elapsed_ = duration_;
            render(duration_);
        }
    }
    busy_ = false;
    if (!isActive()) {
        release();
        return;
    }
    if (finishRequested_ || elapsed_ >= duration_)
        finish();
}

void Tween::finishNow() {
    busy_ = true;
    if (phase_ == Phase::Delaying) {
        phase_ = Phase::Running;
        start();
    }
    if (isActive()) {
        elapsed_ = duration_;
        render(duration_);
    }
    busy_ = false;
    if (!isActive()) {
        release();
        return;
    }
    finish();
}

// The order matters: release clears onComplete_, so the callback is moved out first, and it runs
// last, when the tween is already Complete and a kill from inside it does nothing.
void Tween::finish() {
    phase_ = Phase::Complete;
    Callback done = std::move(onComplete_);
    release();
    invoke(done, "a completion");
}

void Tween::kill(bool complete) {
    if (!isActive())
        return;
    if (complete) {
        if (busy_) {
            finishRequested_ = true;
            return;
        }
        // The completion may drop the caller's last reference.
        const auto keepAlive = weak_from_this().lock();
        // With its node or material gone there is nothing to land on, so the tween is killed and
        // its completion is not called.
        if (stillValid())
            finishNow();
        else
            kill(false);
        return;
    }
    phase_ = Phase::Killed;
    // Releasing while busy would destroy the driver function that is still running.
    if (!busy_)
        release();
}

} // namespace sk
