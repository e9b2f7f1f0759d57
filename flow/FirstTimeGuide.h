#pragma once
// The first-time guide: on a new player's first level a hand points at a ready customer, then at a
// stall that takes it, then, once the money allows, at a price to buy; each step ends when the player
// does it, is stored at once and never comes back. The hand only shows: it takes no touch.

#include "engine/core/Component.h"
#include "engine/core/Math.h"
#include "engine/core/Ref.h"
#include "engine/core/SceneNode.h"

#include <cstdint>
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

    // The hand on the HUD (its position is the point it touches) and its finger, which bobs.
    Ref<SceneNode> hand;
    Ref<SceneNode> finger;
    // The ring that pulses under the fingertip.
    Ref<SceneNode> ring;
    // The bottom bar's one-line hint, shown only while the guide teaches serving.
    Ref<SceneNode> hint;

    // Where the guide stands, as stored; Customer until the store has been read.
    Step step() const { return step_; }
    bool done() const { return step_ == Step::Done; }
    // The step being shown on the first level, or nothing (over, or not on the first level now).
    std::optional<std::string_view> activeStepName() const;
    // The screen point the hand touches, when it shows.
    std::optional<Vec2> pointedAt() const { return pointedAt_; }

    void update(float dt) override;

  private:
    MainControl* mainControl() const;
    PrefStore* store() const;
    void advanceTo(Step next);
    // The screen point of the tap volume under `element` at `path`, when it is active and before the
    // camera.
    std::optional<Vec2> aimAt(const SceneNode& element, const char* path) const;
    std::optional<Vec2> readySpot(const LevelPC& level) const;
    std::optional<Vec2> stallForSelected(const LevelPC& level) const;
    std::optional<Vec2> affordablePrice(const LevelPC& level) const;
    // Watches the level's stalls and elements for the player's first send and first purchase.
    bool sentSinceLastFrame(const LevelPC& level);
    bool boughtSinceLastFrame(const LevelPC& level);
    void place(std::optional<Vec2> target);

    Step step_ = Step::Customer;
    bool loaded_ = false;
    bool running_ = false;
    std::optional<Vec2> pointedAt_;
    float clock_ = 0;
    // What was seen last frame of the level watched.
    Ref<LevelPC> watched_;
    std::vector<bool> stallsFull_;
    int openElements_ = -1;
};

} // namespace sk
