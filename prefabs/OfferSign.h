#pragma once
// The sign board under a stall's or spot's buy labels: a dark plate with a bright rim that swells
// gently, shown with the labels (it lies under "Money"), so an element on offer invites a tap.

namespace sk {

class SceneNode;
struct OfferLabelFootprint;

// Adds "Sign" under `money` (the labels' parent, built by buildOfferLabels). It has no tap volume: the
// labels' own boxes take the taps.
SceneNode& buildOfferSign(SceneNode& money, const OfferLabelFootprint& footprint);

} // namespace sk
