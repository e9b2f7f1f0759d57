#pragma once
// A tween of a material's colour, belonging to a node.

#include "engine/tween/Tween.h"

#include <memory>

namespace sk {

// Its own kind rather than a tween with captured functions, so that starting one (a stall's progress
// ring at every visit) takes a single kept block.
class MaterialColorTween : public Tween {
  public:
    MaterialColorTween(SceneNode& owner, const std::shared_ptr<Material>& material, Rgba to, float seconds);

  protected:
    void start() override;
    void render(double time) override;

  private:
    std::weak_ptr<Material> material_;
    Rgba from_{0};
    Rgba to_{0};
};

} // namespace sk
