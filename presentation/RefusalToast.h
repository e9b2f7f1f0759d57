#pragma once
// The short line on the game screen that says a tapped price is beyond the money: a pill in the bottom
// bar, in place of the bar's hint, for a moment; it shakes as it appears and starts again at every
// refused tap.

#include "engine/core/Component.h"
#include "engine/core/Math.h"
#include "engine/core/Ref.h"
#include "engine/core/SceneNode.h"
#include "engine/ui/ScreenRect.h"

#include <string_view>

namespace sk {

class UIText;

class RefusalToast : public Component {
  public:
    static constexpr std::string_view text = "not enough money";
    static constexpr float showSeconds = 1.2f;
    // How far (reference pixels) and how long the pill shakes.
    static constexpr float shakeWidth = 24;
    static constexpr float shakeSeconds = 0.45f;

    // The pill with its text, hidden while nothing is refused; the bar's hint, made clear while the
    // pill shows (only made clear: whether the hint is shown at all is the guide's to say).
    Ref<SceneNode> panel;
    Ref<UIText> hint;

    // Shows the pill from the start, shake and all.
    void show();
    bool shown() const;
    // The pill's rectangle on screen (pixels, origin bottom left); false while it is hidden.
    bool screenRect(ScreenRect& out) const;

    void update(float dt) override;

  private:
    void hide();

    float shownFor_ = 0;
    bool showing_ = false;
    Vec2 restAt_{0};
    bool restKept_ = false;
    float hintAlpha_ = 1;
};

} // namespace sk
