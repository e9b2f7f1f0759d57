#pragma once
// Where a stall's or spot's buy labels sit and how large they are, and the builder of those labels.

#include "engine/core/Math.h"

#include <optional>

namespace sk {

class SceneNode;

// The labels' measures in the element's local space, the same for stalls and spots.
struct OfferLabelFootprint {
    // The labels' parent "Money", at this local point.
    Vec3 center{0, 0.6f, 0};
    // Offsets of "Money/Money" (price), "Money/Video" and "Money/VideoOnly" from "Money". The price
    // stands behind the video label rather than beside it: side by side, the pair is wider than the
    // gap between two neighbouring stalls or spots, and their labels ran together. Far enough apart
    // that a tap aimed at one label's box passes clear of the other's from every area's camera.
    Vec3 priceOffset{0, 0, 0.85f};
    Vec3 videoOffset{0, 0, -0.75f};
    Vec3 videoOnlyOffset{0, 0, 0};
    // Each label's tap box (a cube, so the labels' own turn does not matter).
    Vec3 tapSize{1.2f, 1.2f, 1.2f};
    float textSize = 0.9f;
    // The coin on the price label, in the label's space: beside the plate on the screen's left of the
    // price (the plate itself is covered by the price's text), level with the text; and its diameter.
    // It is part of the price label's footprint, outside its tap box.
    Vec3 priceCoinOffset{0.92f, 0, 0.3f};
    float priceCoinSize = 0.46f;
};

// Builds "Money" under `root` with its price label (tapped through `priceTag`) and its two video labels
// (`videoTag`). Each label is a bright plate, its text and its tap box, sized in the axes it has once
// turned to lie flat (x across, y deep, z up); `labelEuler`, when given, is that turn, made now.
SceneNode& buildOfferLabels(SceneNode& root, const OfferLabelFootprint& footprint, const char* priceTag,
                            const char* videoTag, std::optional<Vec3> labelEuler = std::nullopt);

} // namespace sk
