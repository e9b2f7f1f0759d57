/*
 * Drives its node's x and z scale from a wrapped sine phase and holds y at rest; a clone takes the
 * settings but starts its phase at 0.
 */
#include "prefabs/OfferPulse.h"

#include "engine/core/SceneNode.h"

#include <cmath>
#include <numbers>

namespace sk {

void OfferPulse::update(float dt) {
    constexpr float turn = 2 * std::numbers::pi_v<float>;
    phase_ = std::fmod(phase_ + dt * rate * turn, turn);
    // The sine is shifted to 0..1 so the swell starts from rest: with amount 0.06, k runs from 1
    // to 1.06.
    const float k = 1 + amount * 0.5f * (1 + std::sin(phase_));
    node().setLocalScale(Vec3(restScale.x * k, restScale.y, restScale.z * k));
}

std::unique_ptr<Component> OfferPulse::clone() const {
    auto c = std::make_unique<OfferPulse>();
    c->restScale = restScale;
    c->amount = amount;
    c->rate = rate;
    return c;
}

} // namespace sk
