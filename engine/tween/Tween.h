#pragma once
// A running animation: waits its delay, captures its start, drives a value over its duration, then completes.

#include "engine/core/NodeLink.h"
#include "engine/core/Ref.h"
#include "engine/core/SceneNode.h"
#include "engine/scene/MaterialLink.h"

#include <functional>
#include <memory>

namespace sk {

class Material;
class TweenManager;
class TweenSequence;

// Tied to its target node (NodeLink) and its material (MaterialLink) while it runs, so destroying the
// node and killTarget find exactly its tweens without looking through every other tween.
class Tween : public std::enable_shared_from_this<Tween>, private NodeLink, private MaterialLink {
  public:
    using Callback = std::function<void()>;

    // What a tween animates. `begin` captures the start values when the delay ends; `apply` writes the
    // value at eased progress 0..1 (exactly 1 on the last call); `valid`, when set, says whether what it
    // animates still exists (a tween that loses it ends without completing).
    struct Driver {
        std::function<void()> begin;
        std::function<void(float)> apply;
        std::function<bool()> valid;
    };

    // Durations and delays that are negative or not finite count as 0 (the non-finite ones are logged).
    explicit Tween(float seconds, Driver driver = {});
    Tween(const Tween&) = delete;
    Tween& operator=(const Tween&) = delete;
    virtual ~Tween();

    // The one ease every tween uses: out-quad.
    static float ease(float t) { return t * (2 - t); }

    // Seconds to wait before starting; the start values are taken when it ends.
    Tween& setDelay(float seconds);
    // Runs once, after the last value has been applied. Never runs for a killed tween.
    Tween& onComplete(Callback fn);
    // The node this tween belongs to (null: none): killTarget(node) kills it, and it ends without
    // completing once the node is destroyed.
    Tween& setTarget(SceneNode* node);
    // The material it animates, for killTarget(material); it ends once the material is gone.
    Tween& setMaterial(const std::shared_ptr<Material>& material);

    // Stops the tween. With `complete` it first jumps to its end value and runs its completion.
    void kill(bool complete = false);
    // Waiting for its delay or running.
    bool isActive() const { return phase_ == Phase::Delaying || phase_ == Phase::Running; }
    // Reached its end (by time or by kill(true)).
    bool isComplete() const { return phase_ == Phase::Complete; }
    // Seconds run since the delay ended (0 while waiting), at most the duration.
    float elapsed() const { return float(elapsed_); }
    float duration() const { return float(duration_); }
    float delay() const { return float(delay_); }
    SceneNode* target() const { return target_.get(); }
    // Inside a sequence, which then runs it instead of the manager.
    bool isNested() const { return nested_; }

  protected:
    friend class TweenManager;
    friend class TweenSequence;

    // The delay ended: take the start values.
    virtual void start();
    // Shows the state `time` seconds after the start (0..duration).
    virtual void render(double time);
    // Drops what the tween holds (callbacks, nested tweens) once it has ended.
    virtual void release();
    // killTarget: whether `manager` runs this tween, itself or through running sequences nested in
    // one it runs, so that a kill from it may stop this tween.
    bool runBy(const TweenManager& manager) const;
    // The tween behind a tie found on a node or a material; null for a tie of another kind.
    static Tween* fromLink(NodeLink& link);
    static Tween* fromLink(MaterialLink& link) { return static_cast<Tween*>(&link); }
    // Whether `other` is this tween or nested in it.
    virtual bool contains(const Tween* other) const { return other == this; }
    // The time it takes from its creation to its end: delay plus duration.
    double length() const { return delay_ + duration_; }
    double exactDuration() const { return duration_; }
    void setDuration(double seconds) { duration_ = seconds; }
    // The delay has ended (or the tween has ended).
    bool started() const { return phase_ != Phase::Delaying; }
    // Runs the tween up to `clock` seconds after its creation (delay included).
    void step(double clock);
    // Advances a top-level tween by one frame.
    void advance(double deltaTime) { step(clock_ += deltaTime); }
    // Back to not started, for a tween taken into a sequence.
    void rewind();
    // Runs a callback of the game, logging instead of letting an exception through.
    static void invoke(const Callback& fn, const char* what);

    // Leeway for the sum of frame times reaching a duration.
    static constexpr double epsilon = 1e-5;

  private:
    enum class Phase { Delaying, Running, Complete, Killed };
    // The target node is being destroyed: the tween ends without completing.
    void linkedNodeDestroyed() override { kill(); }
    const void* linkKind() const override;
    bool stillValid() const;
    void finish();
    void finishNow();

    // What every frame's step reads, ahead of the callbacks, so a step touches the fewest lines.
    double duration_ = 0;
    double delay_ = 0;
    double clock_ = 0;
    double elapsed_ = 0;
    Phase phase_ = Phase::Delaying;
    bool busy_ = false;
    bool finishRequested_ = false;
    bool nested_ = false;
    bool hasTarget_ = false;
    bool hasMaterial_ = false;
    Ref<SceneNode> target_;
    Driver driver_;
    Callback onComplete_;
    // The manager it was added to (only compared, never followed), and the sequence it is nested in
    // while that sequence holds it.
    const TweenManager* manager_ = nullptr;
    const TweenSequence* parent_ = nullptr;
};

using TweenPtr = std::shared_ptr<Tween>;

} // namespace sk
