#pragma once
// Lays out the HUD's bars and what they hold for the screen's shape and safe area: the bars reach the
// screen's edges behind a notch or home indicator while their contents keep inside the safe area, and
// on a landscape screen the top bar's contents stand in one row, drawn larger. Lays out again only
// when the screen, its insets or the canvas change.

#include "engine/core/Component.h"
#include "engine/core/Math.h"
#include "engine/core/Ref.h"
#include "engine/core/SceneNode.h"
#include "engine/core/ScreenInsets.h"

#include <vector>

namespace sk {

class HudBarLayout : public Component {
  public:
    enum class Edge { Top, Bottom };
    // An element held to one edge: its offset from its anchor on a portrait screen, and on a landscape
    // one (in units the contents' scale multiplies) with its size there relative to the contents'.
    struct Item {
        Ref<SceneNode> node;
        Edge edge = Edge::Top;
        Vec2 portrait{0};
        Vec2 landscape{0};
        float landscapeScale = 1;
    };

    // The bars: the top one grows down from the screen's top edge; the bottom one stands on the bottom
    // inset, its fill below it reaching the edge, and its contents are its children.
    Ref<SceneNode> topBar;
    Ref<SceneNode> bottomBar;
    Ref<SceneNode> bottomFill;
    std::vector<Item> items;

    void onStart() override { apply(); }
    void update(float) override;

  private:
    void apply();

    bool laidOut_ = false;
    Vec2 screen_{0};
    Vec2 canvas_{0};
    ScreenInsets insets_;
};

} // namespace sk
