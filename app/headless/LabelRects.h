#pragma once
// The labels and bubbles on screen as one JSON text, for a browser test to check that none collide.

#include <string>

namespace sk {

class World;

// {"screen": [w, h], "topBar": [x, y, w, h], "items": [{"kind", "owner", "rect": [x, y, w, h]}]}, in
// pixels from the top left as taps count; the items as the world's label pass placed and saw them in its
// last frame, the HUD's refusal line among them while it shows (none without that pass).
std::string labelRectsJson(const World& world);

} // namespace sk
