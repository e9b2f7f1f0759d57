#pragma once
// The screen-space pass over the labels that may move: after every frame's updates and tweens, keeps
// the customers' bubbles inside the screen and below the top bar, apart from one another and off the
// finish plate (the tail's tip stays on its customer), and lifts a stall's number clear of the offer
// labels its stall shows (a number the top bar or the HUD's refusal line would cover, or an edge would
// cut, is not drawn); the refusal line, while it shows, is one of what it saw. Where nobody draws the
// frames (`Screen::drawn` off: headless play), it places only when asked (`refresh`).

#include "engine/core/Math.h"
#include "engine/core/Ref.h"
#include "engine/core/Subsystem.h"
#include "engine/ui/ScreenRect.h"

#include <array>
#include <vector>

namespace sk {

class Camera;
class LevelPC;
class RefusalToast;
class SceneNode;
class World;

class ScreenLabelPlacement : public Subsystem {
  public:
    // One label or bubble on screen, for whoever checks that none collide.
    struct Placed {
        const char* kind = ""; // "bubble", "number", "price", "video", "video-only", "refusal"
        Ref<SceneNode> owner;  // the bubble's node, the stall's, or the refusal line's
        ScreenRect rect;
    };

    // `bubbles` is the HUD's parent of the customers' bubbles; `refusal`, the HUD's refusal line.
    ScreenLabelPlacement(World& world, SceneNode& bubbles, RefusalToast* refusal = nullptr);

    void onFrame(float dt) override;

    // Places now if a frame has gone by since the last pass, for a reader of the screen in a world whose
    // frames are not drawn. There the frames only keep track of the level and of the order in which
    // the bubbles first showed (which decides who gives way to whom), so this gives what a pass at the
    // end of the last frame would have.
    void refresh();

    // What the last pass placed and saw, bubbles and stall numbers, and the offer labels shown then.
    const std::vector<Placed>& placed() const { return placed_; }

    // The on-screen rectangle of the visible part of a bubble (its cards and panels, not its tail).
    static bool bubbleRect(const SceneNode& bubble, ScreenRect& out);
    // The on-screen rectangle of an offer label (its plate and its text), false when it is behind the
    // camera.
    static bool offerLabelRect(const Camera& camera, const SceneNode& label, ScreenRect& out);
    // The on-screen rectangle of a node's WorldText facing the camera, false when behind it.
    static bool worldTextRect(const Camera& camera, const SceneNode& textNode, ScreenRect& out);

  private:
    // The bookkeeping every frame needs, placed or not: the level, and with `bubbles` the bubbles' order.
    void track(float dt, bool bubbles);
    void place();
    void placeNumbers(const Camera& camera, LevelPC& level);
    void placeBubbles();
    // The offer labels of one stall or spot, looked up by name once and kept.
    // (price, video, video only), each with its plate and text; what was not there is remembered as
    // such, so that one gone is told from one never there.
    struct Labels {
        Ref<SceneNode> element;
        std::array<Ref<SceneNode>, 3> label{}, plate{}, text{};
        std::array<bool, 3> found{}, hasPlate{}, hasText{};
    };
    // The kept labels of the element at `index` of its level list, looked up again when the element is
    // another or one of its labels went.
    static Labels& labelsOf(std::vector<Labels>& kept, size_t index, SceneNode& element);
    // The rectangle of the offer label `k`, as offerLabelRect gives it for that label.
    static bool keptLabelRect(const Camera& camera, const Labels& labels, size_t k, ScreenRect& out);

    World& world_;
    Ref<SceneNode> bubbles_;
    Ref<RefusalToast> refusal_;
    // The refusal line's rectangle while it shows.
    bool refusalShown_ = false;
    ScreenRect refusalRect_;
    Ref<LevelPC> level_;
    float searchIn_ = 0;
    std::vector<Placed> placed_;
    // Per bubble: the move this pass gave it and where that left it. A bubble found where it was left
    // has not been placed by its customer since, and its own place is found by taking the move back.
    struct Bubble {
        Ref<SceneNode> node;
        // Compared only, never followed: who it was when last seen alive, to find it among the children.
        const SceneNode* raw = nullptr;
        ScreenRect rect;
        Vec2 move{0};
        Vec3 leftAt{0};
        bool seen = false;
    };
    std::vector<Bubble> moved_;
    std::vector<ScreenRect> obstacles_;
    std::vector<Labels> stallLabels_, spotLabels_;
    // A frame went by without a pass (frames not drawn).
    bool stale_ = false;
};

} // namespace sk
