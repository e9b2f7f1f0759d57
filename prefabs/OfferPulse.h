#pragma once
// A gentle, endless swell of its node's scale, so a thing on offer invites a tap; it runs only while its
// node is shown.

#include "engine/core/Component.h"
#include "engine/core/Math.h"

#include <memory>

namespace sk {

class OfferPulse : public Component {
  public:
    // The node's scale at rest, and how much (a share of it) and how often (per second) it swells.
    Vec3 restScale{1};
    float amount = 0.06f;
    float rate = 0.8f;

    void update(float dt) override;
    std::unique_ptr<Component> clone() const override;

  private:
    float phase_ = 0;
};

} // namespace sk
