#pragma once
// A box-shaped contact volume: a box in the node's local space, placed by the node's full transform.

#include "engine/physics/TriggerVolume.h"
#include "engine/physics/VolumeSetting.h"

namespace sk {

class BoxVolume : public TriggerVolume {
  public:
    BoxVolume() = default;
    explicit BoxVolume(Vec3 size, Vec3 center = Vec3(0)) : center(center), size(size) {}

    // Local space of the node: rotation and scale of the node and its parents apply.
    VolumeSetting<Vec3> center{Vec3(0)};
    VolumeSetting<Vec3> size{Vec3(1)};

    // An oriented box. A transform that shears (a rotated child under a non-uniformly scaled parent)
    // is approximated by the nearest box with the same axis lengths.
    WorldShape worldShape() const override;

    std::unique_ptr<Component> clone() const override;

  protected:
    bool settingsUnchanged() const override;

  private:
    mutable Vec3 keptCenter_{};
    mutable Vec3 keptSize_{};
};

} // namespace sk
