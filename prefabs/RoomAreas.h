#pragma once
// The room opening up area by area: a low divider across the room at the front of each camera area
// not yet reached, the floor beyond it in shade, and both going (the divider sinking into the floor,
// the shade fading) as the level moves on to that area. Scenery only: no volume, no tap, nothing a
// customer walks into.

#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/core/SceneNode.h"
#include "engine/scene/Material.h"

#include <vector>

namespace sk {

struct LevelLayout;

class RoomAreas : public Component {
  public:
    static constexpr float openSeconds = 0.8f;
    static constexpr float dividerHeight = 0.8f;
    static constexpr float shadeAlpha = 0.22f;

    // One divider: the wall, the shade over the floor behind it (its material is its own), the area
    // whose arrival opens both, and how far open they are (0 closed, 1 gone).
    struct Divider {
        Ref<SceneNode> wall;
        Ref<SceneNode> shade;
        MaterialPtr shadeMaterial;
        int opensWith = 1;
        float open = 0;
    };
    std::vector<Divider> dividers;

    // Builds the dividers of `layout` under `root` (the level's root, which carries LevelPC) and this
    // component on it: one between each camera area and the next, halfway between the last stall of
    // the areas before and the first of the areas after.
    static RoomAreas& build(SceneNode& root, const LevelLayout& layout);

    void update(float dt) override;

  private:
    // The furthest area the level has reached: its count, or the area whose camera pose the camera
    // stands at (a development key moves it there without the count).
    int reachedArea() const;

    bool placed_ = false;
};

} // namespace sk
