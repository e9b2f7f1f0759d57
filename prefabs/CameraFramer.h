#pragma once
// The level's framing on the main camera: works out what the area in view holds and has the
// camera's fitter aim its lens so that holding fills the play area of the screen, whatever its shape.

#include "engine/core/Component.h"
#include "engine/core/Math.h"
#include "engine/core/Ref.h"
#include "engine/core/ScreenInsets.h"
#include "engine/ui/ScreenRect.h"
#include "presentation/CameraFitter.h"

#include <optional>
#include <vector>

namespace sk {

class LevelPC;
class SceneNode;

class CameraFramer : public Component {
  public:
    // The part of a screen of `screenSize` the level's content is framed in: between the HUD's bars,
    // a small margin in from every edge and the safe area's side insets.
    static ScreenRect playFrame(Vec2 screenSize, ScreenInsets insets = {});
    // The area an element's root belongs to, from its name ("Toilet-<area>-<n>", "WaitPoint-<area>").
    static int areaOf(const SceneNode& element);
    // What area `area` of the level rooted at `level` holds: the corners of every volume of the
    // stalls and spots of that area and the ones before it that the area's camera pose shows (any part
    // of) on the reference screen, the ground in front of those spots that customers come up on, and the
    // finish's volume in the last area.
    static std::vector<Vec3> areaContent(const SceneNode& level, int area);
    // The lens for `area` on a screen of `screenSize`, from the area's camera pose; nothing when the
    // level has no such area or it holds nothing in view (the width rule applies then).
    static std::optional<CameraFitter::Lens> lensFor(const SceneNode& level, int area, Vec2 screenSize,
                                                     ScreenInsets insets = {});
    // What a move from area `from` to area `to` must keep in view: the content of the first and the
    // elements of the areas up to the second, since the unlock pass offers the new area's elements as
    // the camera sets out and the old area's offers stay.
    static std::vector<Vec3> moveContent(const SceneNode& level, int from, int to);
    // The lens on the way: `content` (a move's) framed from where the camera stands now, so whatever
    // either area offers stays on screen at every moment of the move.
    static std::optional<CameraFitter::Lens> lensOnTheWay(const std::vector<Vec3>& content, Vec2 screenSize,
                                                          Vec3 position, Vec3 eulerDegrees,
                                                          ScreenInsets insets = {});

    void update(float dt) override;

  private:
    Ref<CameraFitter> fitter_;
    Ref<LevelPC> level_;
    float searchIn_ = 0;
    int framedArea_ = -1;
    int levelArea_ = -1; // the level's own count of its area at the last update
    ScreenInsets framedInsets_;
    Vec2 framedScreen_{0};
    // The lens of the area the camera goes to, where it set out, and while it moves what the way's
    // lens must hold (empty when the camera stands at its area).
    std::optional<CameraFitter::Lens> target_;
    Vec3 moveFrom_{0};
    std::vector<Vec3> moveContent_;
    bool onTheWay_ = false;
};

} // namespace sk
