#pragma once
// The rating prompt's panel: a full-screen backdrop that takes touches, five stars each with its filled
// "Image", and the like, later and never buttons, bound to a KVRateUs.

namespace sk {

class World;
class SceneNode;
class KVRateUs;

class RatePrefab {
  public:
    static constexpr const char* panelName = "RateUsUI";
    static constexpr const char* componentName = "KVRateUs";
    static constexpr int starTotal = 5;

    // Builds the panel as the last child of `hud` (so it covers the loading screen it is shown over) and
    // the KVRateUs on a new node under `owner`, with every reference set but `mc`. The panel starts
    // closed.
    static KVRateUs& build(World& world, SceneNode& hud, SceneNode& owner);
};

} // namespace sk
