#pragma once
// A spherical contact volume: a centre in the node's local space and a radius.

#include "engine/physics/TriggerVolume.h"
#include "engine/physics/VolumeSetting.h"

namespace sk {

class SphereVolume : public TriggerVolume {
  public:
    SphereVolume() = default;
    explicit SphereVolume(float radius, Vec3 center = Vec3(0)) : center(center), radius(radius) {}

    VolumeSetting<Vec3> center{Vec3(0)};
    VolumeSetting<float> radius{0.5f};

    // Always a sphere: the radius grows with the node's largest world scale axis.
    WorldShape worldShape() const override;

    std::unique_ptr<Component> clone() const override;

  protected:
    bool settingsUnchanged() const override;

  private:
    mutable Vec3 keptCenter_{};
    mutable float keptRadius_{};
};

} // namespace sk
