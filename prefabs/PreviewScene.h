#pragma once
// A small showcase scene for the window and the screenshot test, until the game's own scene exists.

#include "engine/core/Math.h"

namespace sk {

class World;

// Builds the preview under new top-level nodes and makes its camera the main camera.
void buildPreviewScene(World& world);

} // namespace sk
