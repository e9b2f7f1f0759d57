#pragma once
// Wires the HUD's bar layout (HudBarLayout) to the bars and the elements held to them.

namespace sk {

class SceneNode;

// `hud`: the HUD built by HudPrefab, its settings button included.
void addHudBarLayout(SceneNode& hud);

} // namespace sk
