#pragma once
// The coin on a price tag: dimmed while the level's money is short of the price, lit (with one pulse
// as it turns) once the money reaches it; a tap on a price the money cannot pay shakes the tag and
// has the HUD say so for a moment. It belongs to the price label "Money/Money" of a stall or a spot.

#include "engine/core/Component.h"
#include "engine/core/Math.h"
#include "engine/core/Ref.h"
#include "engine/core/SceneNode.h"
#include "engine/scene/Material.h"

#include <cstdint>
#include <optional>

namespace sk {

class LevelPC;

class PriceCoin : public Component {
  public:
    // The coin's face and rim (this label's own materials: each tag lights on its own).
    Ref<SceneNode> coin;
    MaterialPtr face;
    MaterialPtr rim;
    // Moved by the shake; the tap box is not, so a tap lands where it always did.
    Ref<SceneNode> plate;
    Ref<SceneNode> priceText;

    // Whether the coin is lit: the money reaches the price. Nothing before the tag has been shown.
    std::optional<bool> lit() const { return lit_; }
    // A tap on this price with too little money: the tag shakes in place and the HUD's refusal line
    // shows.
    void refuse();
    // refuse() on the price label of a stall's or a spot's root node, when it has one.
    static void refuseOn(SceneNode& element);
    // The coin of an element's price label; null without one.
    static const PriceCoin* of(const SceneNode& element);

    void update(float dt) override;

  private:
    // The live level the element belongs to; null outside one.
    const LevelPC* level() const;
    // The element's price and the level's money, when both are known.
    std::optional<bool> affordable() const;
    void show(bool on);

    std::optional<bool> lit_;
    Vec3 plateAt_{0};
    Vec3 textAt_{0};
    Vec3 coinAt_{0};
    bool placesKept_ = false;
};

} // namespace sk
