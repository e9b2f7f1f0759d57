#pragma once
// A timeline of tweens, pauses and callbacks, run linearly as one tween with its own delay and completion.

#include "engine/tween/Tween.h"
#include "engine/tween/TweenAllocator.h"

#include <cstdint>
#include <vector>

namespace sk {

class TweenSequence : public Tween {
  public:
    TweenSequence();
    ~TweenSequence() override;

    // A new empty sequence belonging to `owner`, run by the owner's world: it ends without completing
    // (its callbacks never run) when the owner is destroyed or killTarget(owner) is called.
    static std::shared_ptr<TweenSequence> create(SceneNode& owner);

    // The node the sequence belongs to; null once it has been deleted.
    SceneNode* owner() const { return target(); }

    // Contents can be added until the timeline starts (its delay, if any, may still be running).
    // A tween taken in leaves the manager: the sequence runs it, and it captures its start values
    // when the timeline reaches it. Its delay (as set when it is added) is part of its span.
    // Places the tween at the current end of the timeline.
    TweenSequence& append(const TweenPtr& tween);
    // Places the tween at `atTime` seconds into the timeline; the timeline grows if it ends later.
    TweenSequence& insert(float atTime, const TweenPtr& tween);
    // A pause at the end of the timeline.
    TweenSequence& appendInterval(float seconds);
    // A call at the current end of the timeline.
    TweenSequence& appendCallback(Callback fn);
    // A call at `atTime` seconds into the timeline.
    TweenSequence& insertCallback(float atTime, Callback fn);

  protected:
    void render(double time) override;
    void release() override;
    bool contains(const Tween* other) const override;

  private:
    struct Item {
        double at = 0;
        TweenPtr tween; // null for a callback
        Callback call;
        bool fired = false;
    };
    bool canAdd(const char* what) const;
    // Keeps the items in order of their place; equal places keep the order they were added in.
    void place(Item item);

    // From the tweens' kept blocks, like the sequence itself.
    std::vector<Item, TweenAllocator<Item>> items_;
};

using TweenSequencePtr = std::shared_ptr<TweenSequence>;

} // namespace sk
