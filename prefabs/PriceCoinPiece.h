#pragma once
// The coin on a price label, with the PriceCoin that lights it and shakes the tag at a refused tap.

namespace sk {

class SceneNode;
struct OfferLabelFootprint;

// Adds the coin (inside the label's plate, where the footprint says) and its PriceCoin to a price
// label built by buildOfferLabels.
void addPriceCoin(SceneNode& priceLabel, const OfferLabelFootprint& footprint);

} // namespace sk
