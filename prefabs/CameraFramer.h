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

    void update(float dt) override;

  private:
    Ref<LevelPC> level_;
    float searchIn_ = 0;
    int framedArea_ = -1;
    ScreenInsets framedInsets_;
    Vec2 framedScreen_{0};
    // The lens of the area the camera comes from and of the one it goes to, and where it set out.
    std::optional<CameraFitter::Lens> from_, target_;
    Vec3 moveFrom_{0};
};

} // namespace sk
