#pragma once
// The first-time guide: on a new player's first level a hand points at a ready customer, then at a
// stall that takes it, then, once the money allows, at a price to buy; each step ends when the player
// does it, is stored at once and never comes back. The hand only shows: it takes no touch.

#include "engine/core/Component.h"
#include "engine/core/Math.h"
#include "engine/core/Ref.h"
#include "engine/core/SceneNode.h"
#include "engine/ui/ScreenRect.h"
#include "engine/ui/Sprite.h"

#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <string_view>
#include <vector>

namespace sk {

class LevelPC;
class MainControl;
class PrefStore;

class FirstTimeGuide : public Component {
  public:
    // The stored progress: how many steps are done, 3 once the guide is over.
    static constexpr std::string_view storeKey = "guide";

    enum class Step : int32_t { Customer = 0, Stall = 1, Purchase = 2, Done = 3 };
    // Which side of its target the hand lies on; it points the other way, its fingertip on the
    // target's edge, so the hand never hides the target itself.
    enum class Side : int32_t { Below = 0, Right = 1, Left = 2, Above = 3 };
    static constexpr int sideCount = 4;

    // The hand on the HUD (its position is the point it touches) and its finger, which bobs.
    Ref<SceneNode> hand;
    Ref<SceneNode> finger;
    // The ring that pulses under the fingertip.
    Ref<SceneNode> ring;
    // The bottom bar's one-line hint, shown only while the guide teaches serving.
    Ref<SceneNode> hint;
    // The finger's picture for each side (by Side), the fingertip at the middle of the edge that faces
    // the target; and its size in the HUD's reference pixels with the hand below the target (a hand to
    // the right or left is turned, its width and height swapped).
    std::array<SpritePtr, sideCount> fingerSprites;
    Vec2 fingerSize{135, 180};
    // What the hand must not cover, in screen pixels: the labels and bubbles on screen, the HUD's
    // bars. Filled by whoever builds the guide; none when unset.
    std::function<void(std::vector<ScreenRect>&)> keepClearOf;

    // Where the guide stands, as stored; Customer until the store has been read.
    Step step() const { return step_; }
    bool done() const { return step_ == Step::Done; }
    // The step being shown on the first level, or nothing (over, or not on the first level now).
    std::optional<std::string_view> activeStepName() const;
    // The screen point of the target the hand points at (the middle of its tap box), when it shows.
    std::optional<Vec2> pointedAt() const { return pointedAt_; }
    // The side the hand lies on while it shows.
    Side side() const { return side_; }

    // The side for a hand pointing at `target` (its tap box on screen) from a hand `fingerSize` long in
    // screen pixels (plus the bob): the first of below, right, left and above on which the hand stays
    // on `screen` and clear of `avoid`, else the one that covers the least of them. `previous` is
    // kept while it stays clear, so the hand does not jump between equally good sides.
    static Side chooseSide(const ScreenRect& target, Vec2 fingerSize, const ScreenRect& screen,
                           const std::vector<ScreenRect>& avoid, Side previous);
    // Where the fingertip touches `target` from `side`, and the hand's screen rectangle from there.
    static Vec2 tipFor(const ScreenRect& target, Side side);
    static ScreenRect handRect(Vec2 tip, Vec2 fingerSize, Side side);

    void update(float dt) override;

  private:
    MainControl* mainControl() const;
    PrefStore* store() const;
    void advanceTo(Step next);
    // The screen rectangle of the tap volume under `element` at `path`, when it is active and its
    // middle is before the camera and on screen.
    std::optional<ScreenRect> aimAt(const SceneNode& element, const char* path) const;
    std::optional<ScreenRect> readySpot(const LevelPC& level) const;
    std::optional<ScreenRect> stallForSelected(const LevelPC& level) const;
    std::optional<ScreenRect> affordablePrice(const LevelPC& level) const;
    // Watches the level's stalls and elements for the player's first send and first purchase.
    bool sentSinceLastFrame(const LevelPC& level);
    bool boughtSinceLastFrame(const LevelPC& level);
    void place(std::optional<ScreenRect> target);

    Step step_ = Step::Customer;
    bool loaded_ = false;
    bool running_ = false;
    std::optional<Vec2> pointedAt_;
    Side side_ = Side::Below;
    std::vector<ScreenRect> avoid_;
    float clock_ = 0;
    // What was seen last frame of the level watched.
    Ref<LevelPC> watched_;
    std::vector<bool> stallsFull_;
    int openElements_ = -1;
};

} // namespace sk
