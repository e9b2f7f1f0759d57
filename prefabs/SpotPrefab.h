#pragma once
// The waiting-spot template: a WaitPointPC with its labels, markers, waiting bar, ring, effect and
// volumes, built in code under a node the level layout names and places.

#include "engine/core/Math.h"
#include "engine/core/Prefab.h"
#include "prefabs/OfferLabelFootprint.h"

namespace sk {

class SceneNode;
class WaitPointPC;

// The spot's measures in its own local space. A customer arrives on pointPerson and leaves through
// pointEnd (local -z side).
struct SpotFootprint {
    // Floor plate (x, z) and standing height range (y).
    Vec3 size{1.2f, 2.0f, 1.2f};
    // Where the customer stands.
    Vec3 pointPerson{0, 0, 0};
    // Where the walk from the spot to a stall leaves the spot.
    Vec3 pointEnd{0, 0, -1.0f};
    // Arrival volume (KVCatch WaitPointPerson) at the standing point: box centre and size.
    Vec3 arrivalVolumeCenter{0, 0.75f, 0};
    Vec3 arrivalVolumeSize{0.6f, 1.5f, 0.6f};
    // Tap volume of the open spot ("Open/Click", tag KVWaitPoint): centre and size.
    Vec3 tapCenter{0, 1.0f, 0};
    Vec3 tapSize{1.2f, 2.0f, 1.2f};
    // The buy labels. Spots do not turn their labels: they follow the spot's own heading.
    OfferLabelFootprint labels;
};

const SpotFootprint& spotFootprint();

// Builds a spot under `root`: WaitPointPC on `root`, every child and reference it needs. The caller
// names root "prefix-area" and places it.
WaitPointPC& buildSpot(SceneNode& root);

// The spot as a prefab named "WaitPoint-0", for copies outside a level template.
PrefabPtr spotPrefab();

} // namespace sk
