#pragma once
// The stall template: a ToiletPC with its seven type variants, door, labels, markers, ring, effects and
// volumes, built in code under a node the level layout names and places.

#include "engine/core/Math.h"
#include "engine/core/Prefab.h"
#include "prefabs/OfferLabelFootprint.h"

namespace sk {

class SceneNode;
class ToiletPC;

// The stall's measures in its own local space, for laying stalls out and checking walks against
// the volumes. The door is on the local -z face; a customer walks in along +z.
struct StallFootprint {
    // Outer size of the cabin (x width, y height, z depth), centred on the node in x and z, standing on
    // y = 0.
    Vec3 size{1.6f, 2.0f, 1.6f};
    // Where the walk in starts and the walk out ends, just outside the door.
    Vec3 pointFirst{0, 0, -1.2f};
    // Inner end of the walk in.
    Vec3 pointEnd{0, 0, 0.25f};
    // Where a customer sits before the stall's heading adjusts it.
    Vec3 pointPersonSit{0.45f, 0.3f, 0};
    // Door volume (KVCatch ToiletOpenClose) and seat volume (KVCatch Toilet): box centre and size. The
    // seat holds the sit point of every heading, so a seated customer stays inside it.
    Vec3 doorVolumeCenter{0, 0.75f, -0.8f};
    Vec3 doorVolumeSize{1.0f, 1.5f, 0.5f};
    Vec3 seatVolumeCenter{0.175f, 0.75f, 0.125f};
    Vec3 seatVolumeSize{1.05f, 1.5f, 0.85f};
    // Tap volume of the open stall ("Open/Click", tag KVToilet): centre and size.
    Vec3 tapCenter{0, 1.0f, 0};
    Vec3 tapSize{1.6f, 2.0f, 1.6f};
    // The buy labels. Their parent "Money" is turned to the world's axes at set-up, so the price and
    // video labels stand side by side in world x whatever the heading.
    OfferLabelFootprint labels;
};

// The stall's measures (one fixed set for every stall).
const StallFootprint& stallFootprint();

// Builds a stall under `root`: ToiletPC on `root`, every child and reference it needs. The caller
// names root "prefix-area-number" and places and turns it (its local yaw sets its side).
ToiletPC& buildStall(SceneNode& root);

// The stall as a prefab named "Toilet-0-0", for copies outside a level template.
PrefabPtr stallPrefab();

} // namespace sk
